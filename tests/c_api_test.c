/* The public header from C: compile, check, evaluate and free, with x or
 * with the caller's names. */
#include "funcion.h"

#include <stdio.h>
#include <string.h>

static char reports[256];
static int failures;

static void note(const char *message, int position)
{
    char line[64];
    snprintf(line, sizeof line, "%s@%d;", message, position);
    strncat(reports, line, sizeof reports - strlen(reports) - 1);
}

static void expect_reports(const char *text, const char *expected)
{
    function_handle h = function_create(text);
    reports[0] = '\0';
    function_syntax_check(h, note);
    function_destroy(h);
    if (strcmp(reports, expected) != 0) {
        printf("'%s': reports '%s', expected '%s'\n", text, reports, expected);
        failures++;
    }
}

static void expect_value(const char *text, double x, double expected)
{
    function_handle h = function_create(text);
    double value = function_calculate(x, h);
    function_destroy(h);
    if (value != expected) {
        printf("'%s' at x=%g: %.17g, expected %.17g\n", text, x, value, expected);
        failures++;
    }
}

static double times(const double *args, void *data) { return args[0] * *(const double *)data; }

static void expect_names(void)
{
    double factor = 4.0;
    const function_name names[] = {
        {"u", FUNCTION_VARIABLE, 0.0, 0, NULL, NULL},
        {"v", FUNCTION_VARIABLE, 0.0, 0, NULL, NULL},
        {"half", FUNCTION_CONSTANT, 0.5, 0, NULL, NULL},
        {"times", FUNCTION_CALLBACK, 0.0, 1, times, &factor},
    };
    function_handle h = function_create_names("times(u) - v*half + (u < v)", names, 4);
    const double values[] = {1.5, 3.0};
    const double us[] = {1.5, 0.0}, vs[] = {3.0, -2.0};
    const double *columns[] = {us, vs};
    double many[2];
    reports[0] = '\0';
    function_syntax_check(h, note);
    function_calculate_many_values(columns, many, 2, h);
    if (reports[0] != '\0' || function_calculate_values(values, h) != 5.5 || many[0] != 5.5 ||
        many[1] != 1.0) {
        printf("names: reports '%s', values %g %g\n", reports, many[0], many[1]);
        failures++;
    }
    function_destroy(h);
}

static void note_data(const char *message, int position, void *data)
{
    ++*(int *)data;
    note(message, position);
}

/* The kind is read as the integer written, whatever it is: one no
 * enumeration has is reported, where reading it as the enumeration would
 * not be defined (the sanitizer build checks that). */
static void expect_table_faults(void)
{
    function_name names[] = {
        {"u", FUNCTION_VARIABLE, 0.0, 0, NULL, NULL},
        {"w", FUNCTION_VARIABLE, 0.0, 0, NULL, NULL},
    };
    const int kinds[] = {42, -7};
    int count = 0;
    memcpy(&names[1].kind, &kinds[0], sizeof kinds[0]);
    function_handle h = function_create_names("u+1", names, 2);
    reports[0] = '\0';
    function_syntax_check_data(h, note_data, &count);
    if (strcmp(reports, "Unknown Kind@-2;") != 0 || count != 1 || !function_uses(h, 0) ||
        function_uses(h, 1)) {
        printf("table faults: '%s', %d reports\n", reports, count);
        failures++;
    }
    function_destroy(h);
    memcpy(&names[0].kind, &kinds[1], sizeof kinds[1]);
    h = function_create_names("1", names, 2);
    reports[0] = '\0';
    function_syntax_check(h, note);
    if (strcmp(reports, "Unknown Kind@-1;Unknown Kind@-2;") != 0) {
        printf("table faults: '%s'\n", reports);
        failures++;
    }
    function_destroy(h);
}

int main(void)
{
    expect_names();
    expect_table_faults();
    expect_reports("x^2+1", "");
    expect_reports("", "Bad Tree@0;");
    expect_reports("2+*3", "Missing First Operator@2;");
    expect_reports("sinx", "Missing Operator@3;Missing Argument@0;");
    expect_reports("2 + 3", "Unknow Function@1;Missing Operator@1;Missing Argument@1;");
    expect_value("x^2+1", 4.0, 17.0);
    expect_value("2^3^2", 0.0, 64.0);
    expect_value("abs(x-2)", 0.0, 2.0);
    if (failures == 0)
        printf("all C API checks passed\n");
    return failures == 0 ? 0 : 1;
}
