// fxcalc: asks for a formula in x, shows each of its errors under the text,
// or else its values for x = 0, 1, 2, 3 and 4.
#include "funcion.h"
#include "informe.h"
#include "linea.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int largo_maximo = FUNCTION_MAX_TEXT; // the library's limit for a formula

function_handle function;
char function_name[largo_maximo + 1];
int err = 0;

void error(const char *s, int cursor)
{
    escribe_informe(stdout, s, function_name, cursor);
    err = 1;
}

// Inside the namespace, function_name is the text above rather than the
// library's type of the same name.
int fxcalc()
{
    std::printf("Introduce f(x): ");
    std::fflush(stdout);
    const bool cabe = lee_linea(stdin, function_name, sizeof function_name);
    std::printf("\n");
    if (!cabe) {
        std::fflush(stdout);
        std::fprintf(stderr, "fxcalc: a formula may hold at most %d characters\n", largo_maximo);
        std::exit(-1);
    }
    function = function_create(function_name);
    function_syntax_check(function, error);
    if (err)
        std::exit(-1);
    std::printf("f(x)=%s\n", function_name);
    for (int i = 0; i <= 4; i++) {
        double x = i;
        std::printf("x=%lf\n", x);
        std::printf("f(x)=%lf\n", function_calculate(x, function));
    }
    function_destroy(function);
    return 0;
}

} // namespace

int main() { return fxcalc(); }
