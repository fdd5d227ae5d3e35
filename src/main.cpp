// The start of addsound and its prompt loop: asks for the names of audio
// files, one word after another, and has each added to sounds.json in the
// working directory; or, given arguments, does what they ask first (an
// option, the sound files to add without a prompt, or a folder to run in).
// What each name becomes is given.cpp's, and every text the user reads is
// texts.cpp's.
#include "given.h"
#include "names.h"
#include "system.h"
#include "texts.h"
#include "told.h"

// Tells whether c ends a word.
static bool white(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'
        || c == '\r';
}

// Tells whether c ends a line.
static bool lineend(int c)
{
    return c == '\n' || c == '\r';
}

// Bytes read ahead of the word reader and given back, last in first out.
static int ahead[3];
static int nahead;

// The next byte of standard input, after those given back.
static int nextbyte()
{
    return nahead > 0 ? ahead[--nahead] : readbyte();
}

// Drops a UTF-8 byte-order mark from the very start of standard input, as
// an editor may save a file of names with one. Anything else is given back.
static void skipmark()
{
    static const int mark[3] = {0xEF, 0xBB, 0xBF};
    int got[3];
    int n = 0;
    while (n < 3 && (got[n] = readbyte()) == mark[n])
        n++;
    if (n == 3)
        return;
    for (int i = n; i >= 0; i--)
        ahead[nahead++] = got[i];
}

// Whether the next byte read stands at the start of a line, blanks at its
// start aside.
static bool atstart = true;

// The first byte of the next word: white space is skipped, and so is a
// line whose first byte but blanks is #, to its end, as a file of names
// carries its comments (no name can hold #). inputend or inputfailed
// where input ends, or reading fails, before a word begins.
static int wordstart()
{
    for (;;) {
        int c = nextbyte();
        if (c == '#' && atstart)
            while (c >= 0 && !lineend(c))
                c = nextbyte();
        if (c < 0 || !white(c))
            return c;
        if (lineend(c))
            atstart = true;
    }
}

// Reads the next word from standard input into word (wordmax + 1 bytes):
// white space and comment lines before it are skipped, and the white-space
// character after it is taken too. A word that begins with a double quote
// runs to the next one, blanks and all, or to the end of its line, then on
// to the next white space; those two quotes are not part of it, and
// *quoted tells. Returns the word's length in bytes, NUL bytes included, or
// wordmax + 1 for any longer word, however long; inputend at the end of
// input, or inputfailed if reading failed: a word that reading cut short is
// dropped.
static int readword(char *word, bool *quoted)
{
    static bool started = false;
    if (!started)
        skipmark();
    started = true;
    int c = wordstart();
    if (c < 0)
        return c;
    atstart = false;
    *quoted = c == '"';
    bool inquotes = *quoted;
    if (inquotes)
        c = nextbyte();
    int n = 0;
    for (; c >= 0 && (inquotes ? c != '\n' && c != '\r' : !white(c)); c = nextbyte()) {
        if (inquotes && c == '"') {
            inquotes = false;
            continue;
        }
        if (n < wordmax + 1)
            word[n++] = (char)c;
    }
    if (c == inputfailed)
        return inputfailed;
    atstart = lineend(c);
    if (n <= wordmax)
        word[n] = '\0';
    return n;
}

// Runs cycles of prompt, name and outcome until standard input ends, then
// closes the last prompt with a line end. Exits with 0 when every name read
// was added or was in the list already, 3 when so but a warning was written,
// 2 when one was not added for any other reason, and 1 when standard output
// cannot be written or standard input cannot be read. With arguments: an
// option, a folder to run in, or the sound files to add without a prompt.
int main(int argc, char **argv)
{
    static char word[wordmax + 1];
    startconsole();
    // Where the folder cannot be held, names go wherever its path leads, as
    // they would without the check.
    keepfolder();
    toldonce();
    int count = arguments(argc, argv);
    int status = count > 1 ? options(count) : -1;
    if (status < 0 && count > 1)
        status = addfiles(count);
    if (status >= 0)
        return status;
    status = 0;
    for (;;) {
        if (!tellprompt())
            return 1;
        bool quoted = false;
        int n = readword(word, &quoted);
        if (n < 0)
            return tellend() && n == inputend && endwords() && holdwindow() ? status : 1;
        status = worse(status, addword(word, n, quoted));
        if (status == 1)
            return 1;
    }
}
