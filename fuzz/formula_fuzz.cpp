// Any text of up to 1023 bytes: it compiles, every report points into the
// text, and a formula the check passes evaluates without ending the process.
#include "funcion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int largo;
int informes;

void anota(const char *mensaje, int posicion)
{
    if (mensaje == nullptr || posicion < 0 || posicion > largo)
        std::abort();
    informes++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1023)
        return -1;
    const std::string texto(reinterpret_cast<const char *>(data), size);
    largo = static_cast<int>(std::strlen(texto.c_str()));
    informes = 0;
    function_handle h = function_create(texto.c_str());
    function_syntax_check(h, anota);
    if (informes == 0) {
        for (double x : {0.0, 1.0, 2.0, 3.0, 4.0, -1.5, 0.5, -0.0, 1e300, -1e-300})
            static_cast<void>(function_calculate(x, h));
    }
    function_destroy(h);
    return 0;
}
