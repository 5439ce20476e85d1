#include "salida.h"

#include <algorithm>
#include <cstdio>

std::optional<Formato> formato_de(const std::string &nombre)
{
    if (nombre == "-")
        return Formato::svg;
    const std::size_t punto = nombre.rfind('.');
    if (punto == std::string::npos || nombre.find('/', punto) != std::string::npos)
        return std::nullopt;
    std::string extension = nombre.substr(punto + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (extension == "svg")
        return Formato::svg;
    if (extension == "png")
        return Formato::png;
    if (extension == "pdf")
        return Formato::pdf;
    return std::nullopt;
}

bool escribe_archivo(const std::string &s, const std::string &destino)
{
    std::FILE *salida = destino == "-" ? stdout : std::fopen(destino.c_str(), "w");
    if (salida == nullptr)
        return false;
    const bool escrito = std::fwrite(s.data(), 1, s.size(), salida) == s.size();
    const bool cerrado = salida == stdout ? std::fflush(salida) == 0 : std::fclose(salida) == 0;
    return escrito && cerrado;
}
