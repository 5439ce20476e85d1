// The program's line reader against a plain model of what it must do: the
// first line without "\n" or "\r\n", refused beyond 1023 characters.
#include "linea.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string entrada(reinterpret_cast<const char *>(data), size);
    std::string esperada = entrada.substr(0, entrada.find('\n'));
    if (!esperada.empty() && esperada.back() == '\r')
        esperada.pop_back();
    const bool cabe_esperado = esperada.size() <= 1023;

    std::FILE *f = fmemopen(entrada.data(), entrada.size(), "r");
    if (f == nullptr)
        std::abort();
    char linea[1024];
    std::memset(linea, 'z', sizeof linea);
    const bool cabe = lee_linea(f, linea, sizeof linea);
    std::fclose(f);

    if (cabe != cabe_esperado)
        std::abort();
    // A NUL byte read from the input ends the formula as a C string.
    if (cabe && std::strcmp(linea, esperada.c_str()) != 0)
        std::abort();
    return 0;
}
