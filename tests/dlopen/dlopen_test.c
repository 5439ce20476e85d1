/* Loads the shared funcion library with dlopen into a program that already
 * holds static TLS of its own and has loaded a library that takes 1 KiB of
 * the static TLS reserve, then compiles, checks and evaluates a formula, in
 * the main thread and in another.
 *     dlopen_test path/to/libvecina.so path/to/libfuncion.so */
#include <dlfcn.h>
#include <pthread.h>
#include <stddef.h>
#include <stdio.h>

static _Thread_local char propia[4096]; /* the program's own static TLS */

typedef void *(*f_create)(const char *);
typedef void (*f_error)(const char *, int);
typedef void (*f_check)(void *, f_error);
typedef double (*f_calculate)(double, void *);
typedef void (*f_destroy)(void *);

static f_create crea;
static f_check comprueba;
static f_calculate calcula;
static f_destroy destruye;
static _Thread_local int errores;

static void cuenta(const char *mensaje, int posicion)
{
    (void)mensaje;
    (void)posicion;
    errores++;
}

/* 0 when "x^2+1" gives 10 at 3 and "2+*3" has one error. */
static void *prueba(void *nada)
{
    (void)nada;
    void *f = crea("x^2+1");
    comprueba(f, cuenta);
    int bien = errores == 0 && calcula(3.0, f) == 10.0;
    destruye(f);
    f = crea("2+*3");
    comprueba(f, cuenta);
    bien = bien && errores == 1;
    destruye(f);
    return bien ? NULL : (void *)1;
}

static void *abre(const char *ruta)
{
    void *h = dlopen(ruta, RTLD_NOW | RTLD_LOCAL);
    if (h == NULL)
        fprintf(stderr, "dlopen: %s\n", dlerror());
    return h;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    propia[0] = 1;
    void *vecina = abre(argv[1]);
    if (vecina == NULL)
        return 1;
    int (*usa)(int) = (int (*)(int))dlsym(vecina, "vecina_usa");
    if (usa == NULL || usa(7) != 7)
        return 1;

    void *lib = abre(argv[2]);
    if (lib == NULL)
        return 1;
    crea = (f_create)dlsym(lib, "function_create");
    comprueba = (f_check)dlsym(lib, "function_syntax_check");
    calcula = (f_calculate)dlsym(lib, "function_calculate");
    destruye = (f_destroy)dlsym(lib, "function_destroy");
    if (crea == NULL || comprueba == NULL || calcula == NULL || destruye == NULL) {
        fprintf(stderr, "dlsym: %s\n", dlerror());
        return 1;
    }
    if (prueba(NULL) != NULL)
        return 1;
    pthread_t hilo;
    void *resultado = (void *)1;
    if (pthread_create(&hilo, NULL, prueba, NULL) != 0 || pthread_join(hilo, &resultado) != 0)
        return 1;
    dlclose(lib);
    dlclose(vecina);
    return resultado == NULL && propia[0] == 1 ? 0 : 1;
}
