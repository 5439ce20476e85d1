/* Built against an installed funcion: tabulates x^2+1 and checks it. */
#include <funcion.h>
#include <stdio.h>

int main(void)
{
    function_handle f = function_create("x^2+1");
    double sum = 0.0;
    for (int i = 0; i <= 4; i++)
        sum += function_calculate(i, f);
    function_destroy(f);
    printf("sum of x^2+1 for x = 0..4: %g\n", sum);
    return sum == 35.0 ? 0 : 1;
}
