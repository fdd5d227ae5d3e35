#!/bin/sh
# Checks that the Windows build is a 32-bit x86 console program that needs no
# DLL beyond those that every Windows has, and imports no function that
# Windows XP lacks: those that came later are looked up while it runs.
exe=$1
kind=$(file -b "$exe")
case $kind in
'PE32 executable (console) Intel 80386'*) ;;
*) echo "not a PE32 console program for Intel 80386: $kind"; exit 1 ;;
esac
dlls=$(objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "objdump lists no DLL"; exit 1; }
for dll in $dlls; do
    case $(printf '%s' "$dll" | tr 'A-Z' 'a-z') in
    kernel32.dll | msvcrt.dll) ;;
    *) echo "needs $dll, which Windows does not ship"; exit 1 ;;
    esac
done
# The functions imported by name: in objdump's import tables, the lines of
# a hint and a name under each "DLL Name".
functions=$(objdump -p "$exe" | awk '
    /^[[:space:]]*DLL Name:/ { inside = 1; next }
    /^$/ { inside = 0 }
    inside && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print $3 }')
[ -n "$functions" ] || { echo "objdump lists no imported function"; exit 1; }
# Known functions of kernel32 and msvcrt that came after Windows XP (with
# Vista, 7 or 8), among them those a newer MinGW-w64 runtime or a careless
# change could bring in. A program that imports one does not start on XP.
later='
AcquireSRWLockExclusive AcquireSRWLockShared AddDllDirectory CancelIoEx
CancelSynchronousIo CompareStringEx CreateEventExA CreateEventExW CreateFile2
CreateMutexExA CreateMutexExW CreateSemaphoreExA CreateSemaphoreExW
CreateSymbolicLinkA CreateSymbolicLinkW CreateSymbolicLinkTransactedA
CreateSymbolicLinkTransactedW CreateWaitableTimerExW FlsAlloc FlsFree
FlsGetValue FlsSetValue GetCurrentProcessorNumber GetErrorMode
GetFileInformationByHandleEx GetFinalPathNameByHandleA
GetFinalPathNameByHandleW GetLocaleInfoEx GetSystemTimePreciseAsFileTime
GetTickCount64 GetUserDefaultLocaleName GetVolumeInformationByHandleW
InitOnceBeginInitialize InitOnceComplete InitOnceExecuteOnce
InitializeConditionVariable InitializeCriticalSectionEx InitializeSRWLock
LCIDToLocaleName LCMapStringEx LocaleNameToLCID QueryFullProcessImageNameA
QueryFullProcessImageNameW ReOpenFile ReleaseSRWLockExclusive
ReleaseSRWLockShared SetDefaultDllDirectories SetFileInformationByHandle
SleepConditionVariableCS SleepConditionVariableSRW TryAcquireSRWLockExclusive
TryAcquireSRWLockShared WakeAllConditionVariable WakeConditionVariable
'
bad=
for function in $functions; do
    for newer in $later; do
        [ "$function" = "$newer" ] && bad="$bad $function"
    done
done
[ -z "$bad" ] || { echo "imports functions that Windows XP lacks:$bad"; exit 1; }
echo "$kind; imports:" $dlls "($(printf '%s\n' $functions | wc -l) functions, none newer than Windows XP)"
