/* The floor for a whole run of fxcalc on one formula: a minimal C program
 * with the same dialogue on standard input and output, x^2+1 built in. */
#include <math.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    char line[1024];
    printf("Introduce f(x): ");
    fflush(stdout);
    if (fgets(line, sizeof line, stdin) == NULL)
        line[0] = '\0';
    line[strcspn(line, "\r\n")] = '\0';
    printf("\nf(x)=%s\n", line);
    for (int i = 0; i <= 4; i++) {
        double x = i;
        printf("x=%lf\nf(x)=%lf\n", x, pow(x, 2.0) + 1);
    }
    return 0;
}
