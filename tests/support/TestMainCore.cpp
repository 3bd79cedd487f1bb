#include "support/RunAllTests.h"

int main(int argc, char* argv[])
{
    return pennafor::testing::runAllTests<QCoreApplication>(argc, argv, [](const QString&) { return 0; });
}
