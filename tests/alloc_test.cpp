// Heap use of the library, watched by replacing operator new and wrapping
// malloc (the test links with --wrap): checking and evaluating, one value or
// many, allocate nothing, and an allocation that fails while compiling ends
// the process.
#include "funcion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>

extern "C" {
void *__real_malloc(std::size_t size);
void *__real_calloc(std::size_t n, std::size_t size);
void *__real_realloc(void *p, std::size_t size);
}

namespace {

long asignaciones = 0;         // allocations so far
long asignaciones_libres = -1; // how many more may succeed; negative: any
bool sale_si_asigna = false;   // whether an allocation ends the process with status 3

void *asigna(std::size_t size)
{
    if (sale_si_asigna)
        std::_Exit(3);
    asignaciones++;
    if (asignaciones_libres == 0)
        return nullptr;
    if (asignaciones_libres > 0)
        asignaciones_libres--;
    return __real_malloc(size == 0 ? 1 : size);
}

} // namespace

extern "C" {
void *__wrap_malloc(std::size_t size) { return asigna(size); }
void *__wrap_calloc(std::size_t n, std::size_t size)
{
    asignaciones++;
    return __real_calloc(n, size);
}
void *__wrap_realloc(void *p, std::size_t size)
{
    asignaciones++;
    return __real_realloc(p, size);
}
}

void *operator new(std::size_t size)
{
    void *p = asigna(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return asigna(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return asigna(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

int informes;
void cuenta(const char *, int) { informes++; }

TEST(Heap, CheckAndEvaluationAllocateNothing)
{
    for (const char *texto :
         {"x^2+1", "sqrt(abs(x-2))+log(x+1)*sin(x)^2/(1e400-x)", "foo+sinx", ""}) {
        const long antes_de_crear = asignaciones;
        function_handle h = function_create(texto);
        EXPECT_GT(asignaciones, antes_de_crear) << "the counting must see the nodes being made";
        const long antes = asignaciones;
        informes = 0;
        function_syntax_check(h, cuenta);
        EXPECT_EQ(asignaciones, antes) << "check of '" << texto << "'";
        if (informes == 0) {
            for (double x : {0.0, 0.5, 3.0, -7.0})
                static_cast<void>(function_calculate(x, h));
            EXPECT_EQ(asignaciones, antes) << "evaluation of '" << texto << "'";
            static double xs[1000], fx[1000];
            function_calculate_many(xs, fx, 1000, h);
            function_calculate_many(xs, xs, 1000, h);
            EXPECT_EQ(asignaciones, antes) << "evaluation of many values of '" << texto << "'";
        }
        function_destroy(h);
    }
}

// Evaluating past the threshold of the switch to generated code, one value
// and many at a time, allocates nothing either: the code takes pages of its
// own from the system, not the heap. Only the process's first switch makes
// the assembler, whose label manager takes two list nodes.
TEST(Heap, TheSwitchToGeneratedCodeAllocatesNothing)
{
    static double xs[1 << 16];
    function_handle primera = function_create("x+1");
    function_calculate_many(xs, xs, 1 << 16, primera);
    function_destroy(primera);
    function_handle uno = function_create("sqrt(x*x+1)/(1+abs(sin(x)))+(x+1)^2");
    function_handle muchos = function_create("sqrt(x*x+1)/(1+abs(sin(x)))+(x+1)^2");
    const long antes = asignaciones;
    double suma = 0.0;
    for (int i = 0; i < (1 << 16); i++)
        suma += function_calculate(i * 0.001, uno);
    function_calculate_many(xs, xs, 1 << 16, muchos);
    function_calculate_many(xs, xs, 1 << 16, muchos);
    EXPECT_EQ(asignaciones, antes);
    EXPECT_GT(suma, 0.0);
    function_destroy(uno);
    function_destroy(muchos);
}

// A formula's nodes come from one block; a thread also takes a buffer for its
// copy of the text on its first compile. Either failing ends the process.
TEST(HeapDeathTest, EndsTheProcessWhenAFormulaCannotBeMade)
{
    EXPECT_EXIT(
        {
            function_destroy(function_create("x")); // this thread's buffer exists
            asignaciones_libres = 0;
            function_create("x^2+1");
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EXIT(
        {
            std::thread([] {
                asignaciones_libres = 0;
                function_create("x^2+1");
            }).join();
        },
        testing::ExitedWithCode(255), "");
}

// A text of 1024 characters or more ends the process before anything is
// allocated for it: function_create checks the length first, rather than
// leave it to the tokenizer once the formula's block is made.
TEST(HeapDeathTest, EndsTheProcessOnATooLongTextBeforeAllocating)
{
    function_destroy(function_create("x")); // this thread's buffer exists
    const std::string texto(1024, 'x');
    EXPECT_EXIT(
        {
            sale_si_asigna = true;
            function_create(texto.c_str());
        },
        testing::ExitedWithCode(255), "");
}

TEST(Heap, CompilesWhileTheHeapLasts)
{
    asignaciones_libres = 100;
    function_handle h = function_create("x^2+1");
    asignaciones_libres = -1;
    EXPECT_EQ(function_calculate(2.0, h), 5.0);
    function_destroy(h);
}

} // namespace
