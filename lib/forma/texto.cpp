// The text of a compiled formula in the wider language. The tree is walked
// with an explicit stack of what is left to write, so that no depth of
// nesting takes more of the thread's stack; a derivative's shared nodes are
// written at each use.
//
// Parentheses go exactly where the wider language would read the text
// otherwise (lee/analiza.cpp): every binary operator groups from the left,
// so an operand is enclosed when its operator binds looser than its place
// allows; and a sign takes as its operand what follows up to the first
// operator looser than "^", or than "*" where the sign opens the text, a
// parenthesis or an argument, so a sign is enclosed when the operator
// after it would join its operand.
#include "forma/texto.h"

#include "compila.h"
#include "forma/programa.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace funcion_interno {

namespace {

// A function_create tree that its check (forma/comprueba.cpp) passes.
bool clasica_valida(const s_arbol *raiz)
{
    int informes = 0;
    const function_report cuenta = [](const char *, int, void *n) { ++*static_cast<int *>(n); };
    arbol_comprueba(raiz, s_informe{nullptr, cuenta, &informes});
    return informes == 0;
}

// Where a node is written: the loosest binary operator it may show
// without parentheses, whether it opens the text, a parenthesis or an
// argument, and the priority of the binary operator written right after
// it (0 for none).
struct s_lugar {
    int minima;
    bool inicio;
    int siguiente;
};

constexpr s_lugar abierto{1, true, 0};
constexpr int prioridad_producto = fila(op_de("por")).prioridad;
constexpr int prioridad_potencia = fila(op_potencia).prioridad;

// What is left to write: a text, or a node in its place.
struct s_pendiente {
    std::string_view texto;
    const s_arbol *a = nullptr;
    s_lugar lugar{};
    bool magnitud = false; // a negative number whose sign is written: its magnitude
};

class s_escritor {
  public:
    s_escritor(const s_formula *f, char *buffer, size_t size) : f(f), buffer(buffer), size(size) {}

    size_t escribe();

  private:
    const s_formula *f;
    char *buffer;
    size_t size;
    size_t largo = 0;
    std::vector<s_pendiente> pila;

    void pon(std::string_view t);
    void nodo(const s_pendiente &p);
    void numero(const s_pendiente &p);
    void signo(char s, const s_arbol *operando, s_lugar lugar, bool magnitud);
    void binaria(e_operacion op, const s_arbol *l, const s_arbol *r, s_lugar lugar);
    void llamada(std::string_view nombre, const s_arbol *lista);
    std::string_view nombre_de_entrada(int entrada) const;
    std::string_view grafia(e_operacion op) const;
};

void s_escritor::pon(std::string_view t)
{
    const size_t cabe = size > 0 ? size - 1 : 0;
    if (largo < cabe)
        t.copy(buffer + largo, std::min(t.size(), cabe - largo));
    largo += t.size();
}

std::string_view s_escritor::nombre_de_entrada(int entrada) const
{
    if (f->nombres == nullptr)
        return "x";
    const s_entrada *e = entrada_de(*f->nombres, entrada);
    return e != nullptr ? std::string_view(e->nombre) : std::string_view("?");
}

// The first spelling of op that no name of the table hides.
std::string_view s_escritor::grafia(e_operacion op) const
{
    const int j = grafia_visible(f->nombres != nullptr ? &f->nombres->resumen : nullptr, op);
    return fila(op).nombres[j < 0 ? 0 : j];
}

// A sign: "(" and the sign now, then its operand and ")".
void s_escritor::signo(char s, const s_arbol *operando, s_lugar lugar, bool magnitud)
{
    const int alcance = lugar.inicio && s != '!' ? prioridad_producto : prioridad_potencia;
    const bool parentesis = lugar.siguiente >= alcance;
    if (parentesis)
        pila.push_back({")"});
    pila.push_back({{}, operando, {alcance, false, parentesis ? 0 : lugar.siguiente}, magnitud});
    if (parentesis)
        pon("(");
    pon(std::string_view(&s, 1));
}

void s_escritor::binaria(e_operacion op, const s_arbol *l, const s_arbol *r, s_lugar lugar)
{
    const int p = fila(op).prioridad;
    const bool parentesis = p < lugar.minima;
    const s_lugar dentro = parentesis ? abierto : lugar;
    if (parentesis)
        pila.push_back({")"});
    pila.push_back({{}, r, {p + 1, false, dentro.siguiente}});
    pila.push_back({fila(op).simbolo});
    pila.push_back({{}, l, {p, dentro.inicio, p}});
    if (parentesis)
        pon("(");
}

// A call on the arguments listed from lista.
void s_escritor::llamada(std::string_view nombre, const s_arbol *lista)
{
    const s_arbol *args[aridad_maxima];
    int n = 0;
    for (; lista != nullptr && n < aridad_maxima; lista = lista->hoja2)
        args[n++] = lista->hoja1;
    pila.push_back({")"});
    for (int k = n - 1; k >= 0; k--) {
        pila.push_back({{}, args[k], abierto});
        if (k > 0)
            pila.push_back({","});
    }
    pon(nombre);
    pon("(");
}

// The shortest digits that read back as the same double. A negative number
// is written as the sign it reads back through, which preparing folds into
// the same number; an infinity as a number too large for a double; a NaN,
// which no number of a text is, as 0/0, its sign and payload lost.
void s_escritor::numero(const s_pendiente &p)
{
    if (p.a->entrada >= 0 && !p.magnitud)
        return pon(nombre_de_entrada(p.a->entrada));
    const double v = p.magnitud ? -p.a->valor : p.a->valor;
    if (std::isnan(v))
        return pon("(0/0)");
    if (std::signbit(v))
        return signo('-', p.a, p.lugar, true);
    if (std::isinf(v))
        return pon("1e999");
    char digitos[32];
    const auto r = std::to_chars(digitos, digitos + sizeof digitos, v);
    pon(std::string_view(digitos, r.ptr - digitos));
}

void s_escritor::nodo(const s_pendiente &p)
{
    const s_arbol &a = *p.a;
    switch (a.tipo) {
    case tipo_valor:
        return numero(p);
    case tipo_variable:
        return pon(nombre_de_entrada(a.entrada));
    case tipo_operador:
        if (a.hoja1 == nullptr)
            return signo(a.operador, a.hoja2, p.lugar, false);
        return binaria(operacion_de_operador(a.operador, 2), a.hoja1, a.hoja2, p.lugar);
    case tipo_funcion: {
        s_arbol lista{};
        lista.tipo = tipo_lista;
        lista.hoja1 = a.hoja2;
        return llamada(grafia(operacion_de(a.funcion)), &lista);
    }
    case tipo_llamada:
        return llamada(grafia(static_cast<e_operacion>(a.indice)), a.hoja2);
    case tipo_usuario:
        return llamada(nombre_de_entrada(a.entrada), a.hoja2);
    default:
        return;
    }
}

size_t s_escritor::escribe()
{
    pila.push_back({{}, &f->raiz, abierto});
    while (!pila.empty()) {
        const s_pendiente p = pila.back();
        pila.pop_back();
        if (p.a == nullptr)
            pon(p.texto);
        else
            nodo(p);
    }
    return largo;
}

} // namespace

bool aceptada(const s_formula *f)
{
    if (f == nullptr)
        return false;
    return f->nombres != nullptr ? f->nombres->errores.empty() : clasica_valida(&f->raiz);
}

size_t escribe_formula(const s_formula *f, char *buffer, size_t size)
{
    if (buffer == nullptr)
        size = 0;
    size_t largo = 0;
    if (aceptada(f))
        largo = s_escritor(f, buffer, size).escribe();
    if (size > 0)
        buffer[std::min(largo, size - 1)] = '\0';
    return largo;
}

} // namespace funcion_interno
