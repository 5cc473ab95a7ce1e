// Prints this installation's identifier, so that tests can compare starts by
// different users.
#include "identity/uBRNUtility.h"

#include <cstdio>

int main()
{
    std::puts(qPrintable(TBRNUtility::GetUniqueId()));
}
