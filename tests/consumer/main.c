/* Built against an installed funcion: tabulates x^2+1 and checks it. */
#include <funcion.h>
#include <stdio.h>

static int errors;
static void count(const char *message, int position)
{
    (void)message;
    (void)position;
    errors++;
}

int main(void)
{
    function_handle f = function_create("x^2+1");
    function_syntax_check(f, count);
    double xs[5] = {0, 1, 2, 3, 4}, ys[5];
    function_calculate_many(xs, ys, 5, f);
    double sum = 0.0;
    for (int i = 0; i <= 4; i++)
        sum += function_calculate(i, f) + ys[i];
    function_destroy(f);
    printf("sum of x^2+1 for x = 0..4, twice: %g\n", sum);
    return errors == 0 && sum == 70.0 ? 0 : 1;
}
