// The library's tests, with the threshold of the switch to generated code
// at one value: every formula that they evaluate more than once runs as
// machine code from its second evaluation on, and is held to the same
// values and bits as the interpreter is.
#include "ejecuta/nativo.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    funcion_interno::umbral_nativo = 1;
    return RUN_ALL_TESTS();
}
