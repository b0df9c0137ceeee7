// The datasheet reader, a process of its own for each datasheet (library/datasheetchild.h): it
// reads the PDF named on its command line and sends what it finds on file descriptor 3.

#include "library/datasheetchild.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int status = zr::Datasheet::Reader::serve(QCoreApplication::arguments().mid(1), 3);
    // The reader's end is the process's end: what the PDF libraries hold is not taken apart (nor,
    // under a sanitizer, looked through for leaks, which would change the status the program reads).
    ::_exit(status);
}
