// Test helper for the Windows program: another program holding the list.
// Opens sounds.json in the working directory for reading, sharing reads
// alone, as a viewer may (given "alone": sharing nothing, as a program
// that keeps the file to itself); makes the file "holding" once it holds
// it; and keeps it open until a file named "go" appears there.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    DWORD share = argc > 1 && strcmp(argv[1], "alone") == 0 ? 0 : FILE_SHARE_READ;
    HANDLE h = CreateFileA("sounds.json", GENERIC_READ, share, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 1;
    FILE *fp = fopen("holding", "wb");
    if (fp == nullptr || fclose(fp) != 0)
        return 1;
    while (GetFileAttributesA("go") == INVALID_FILE_ATTRIBUTES)
        Sleep(20);
    CloseHandle(h);
    return 0;
}
