// The datasheet reader, a process of its own for each datasheet (library/datasheetchild.h): it
// reads the PDF named on its command line and sends what it finds on file descriptor 3.

#include "library/datasheetchild.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return zr::Datasheet::Reader::serve(QCoreApplication::arguments().mid(1), 3);
}
