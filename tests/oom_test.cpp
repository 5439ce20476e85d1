// Heap exhaustion while compiling ends the process with status -1. The
// nothrow operator new, which the library allocates its nodes with, is
// replaced here so that it fails on demand.
#include "funcion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
int allocations_left = -1; // negative: no limit
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    if (allocations_left == 0)
        return nullptr;
    if (allocations_left > 0)
        allocations_left--;
    return std::malloc(size == 0 ? 1 : size);
}

namespace {

TEST(OutOfMemoryDeathTest, EndsTheProcessWhenANodeCannotBeMade)
{
    for (int left : {0, 1, 3}) {
        EXPECT_EXIT(
            {
                allocations_left = left;
                function_create("x^2+1");
            },
            testing::ExitedWithCode(255), "")
            << "failing after " << left << " allocations";
    }
}

TEST(OutOfMemory, CompilesWhileTheHeapLasts)
{
    allocations_left = 100;
    function_handle h = function_create("x^2+1");
    allocations_left = -1;
    EXPECT_EQ(function_calculate(2.0, h), 5.0);
    function_destroy(h);
}

} // namespace
