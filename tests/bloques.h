// What the tests of code for blocks share: the block sizes, both vector
// widths, the code of a handle made for a test, runs of it over columns of
// values by blocks, in place and not, and the sample values.
#ifndef BLOQUES_H
#define BLOQUES_H

#include "ejecuta/genera_nativo.h"
#include "ejecuta/nativo.h"
#include "forma/formula.h"
#include "formulas_nativas.h"
#include "funcion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bloques {

funcion_interno::s_formula *formula(function_handle h);

std::uint64_t bits(double d);

// d in hexadecimal, and its bits.
std::string hex(double d);

// Block sizes: every tail of both vector widths, the block interpreter's
// block and its neighbours, and a long block with a tail.
const std::vector<std::size_t> &tamanos();

constexpr std::size_t cortos = 600; // values the blocks of up to 17 run over

inline constexpr funcion_interno::e_juego juegos[] = {funcion_interno::juego_mejor,
                                                      funcion_interno::juego_sse2};

const char *nombre(funcion_interno::e_juego j);

// Code for blocks of a handle, made for one test and freed after it.
class s_codigo {
  public:
    s_codigo(function_handle h, funcion_interno::e_juego juego);
    ~s_codigo();
    s_codigo(const s_codigo &) = delete;
    s_codigo &operator=(const s_codigo &) = delete;
    bool hay() const { return codigo_ != nullptr; }
    std::size_t carriles() const { return funcion_interno::carriles_vector(codigo_); }
    std::size_t sala() const { return funcion_interno::sala_vector(codigo_); }
    void corre(const double *const *v, double *fx, std::size_t n) const;

  private:
    void *codigo_;
    int variables_;
};

// A run of the code over columnas (one per variable, m values each) by
// blocks of tamano values: into an array of its own, or in place, over the
// column en_sitio; the arrays start desfase doubles past an aligned address.
struct s_corrida {
    std::size_t tamano;
    int en_sitio; // -1: not in place
    std::size_t desfase;
};

std::vector<double> corre(const s_codigo &c, const std::vector<std::vector<double>> &columnas,
                          std::size_t m, const s_corrida &corrida);

// Every run: each size, not in place and in place over each column, in
// arrays aligned for odd sizes and not for even ones.
std::vector<s_corrida> corridas(int variables);

// The first value of fx that differs from esperados in any bit: its index,
// or -1.
long primera_diferencia(const std::vector<double> &fx, const std::vector<double> &esperados);

// The sample values with the special ones first, so that short runs see
// them too.
std::vector<double> equis();

// x, y and z for the formulas with names: y sometimes a small whole number
// near 2x, so that comparisons and if() go either way.
std::vector<std::vector<double>> columnas_xyz();

// The calls of the table's callbacks, each as which and the bits of its
// arguments, in an order that does not depend on the order they were made
// in.
std::vector<std::array<std::uint64_t, 9>> ordenadas(const std::vector<s_llamada_hecha> &l);

} // namespace bloques

#endif
