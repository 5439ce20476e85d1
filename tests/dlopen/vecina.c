/* A library that, like many, keeps 1 KiB of thread-local data in the static
 * TLS reserve (initial-exec model), which dlopen must then find room for.
 * Exported, so that the compiler cannot drop it. */
__attribute__((tls_model("initial-exec"))) _Thread_local char reserva[1024];

int vecina_usa(int i)
{
    reserva[i % 1024] = (char)i;
    return reserva[i % 1024];
}
