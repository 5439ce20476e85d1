// A text of 1024 characters or more ends the process with status -1, as
// function_create's header says, rather than read or copy past the 1023
// characters the library holds. Two checks see to it: function_create's,
// before anything is allocated (tests/alloc_test.cpp shows that), and the
// tokenizer's, before it copies the text. Either alone ends the process, so
// the tokenizer's is tested on its own here too. (tests/limits_test.cpp
// compiles texts of 1023 characters.)
#include "compila.h"
#include "funcion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string repite(const std::string &s, size_t n)
{
    std::string r;
    for (size_t i = 0; i < n; i++)
        r += s;
    return r;
}

const std::vector<std::string> &textos_largos()
{
    static const std::vector<std::string> textos = {
        std::string(1024, 'x'),       // one past the longest
        "x" + repite("+x", 512),      // 1025 characters of a well-formed formula
        std::string(1023, ' ') + "x", // well-formed once the blanks are skipped
        repite("(", 3000) + "x",      "1+x" + std::string(100000, ' '),
    };
    return textos;
}

TEST(LongTextDeathTest, EndsTheProcessInFunctionCreate)
{
    for (const std::string &texto : textos_largos())
        EXPECT_EXIT(function_create(texto.c_str()), testing::ExitedWithCode(255), "")
            << texto.size() << " characters: " << texto.substr(0, 8);
}

TEST(LongTextDeathTest, EndsTheProcessInTheTokenizer)
{
    using namespace funcion_interno;
    e_tipo tipo = tipo_nul;
    double valor = 0.0;
    char variable = 0, operador = 0;
    f_matematica f = nullptr;
    for (const std::string &texto : textos_largos())
        EXPECT_EXIT(parsea(texto.c_str(), &tipo, &valor, &variable, &operador, &f),
                    testing::ExitedWithCode(255), "")
            << texto.size() << " characters: " << texto.substr(0, 8);
}

} // namespace
