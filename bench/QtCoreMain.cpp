// The main of the benchmarks whose code needs a Qt application but no windows.
#include "bench/Fixture.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::run(argc, argv);
}
