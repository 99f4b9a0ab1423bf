/*
 * Hands the arguments to start() and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv)
{
    return orvanta::start(argc, argv);
}
