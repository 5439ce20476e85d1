// x86-64 code for an evaluation form, assembled with xbyak. The nodes are
// walked in the interpreter's order; each leaves its value on a stack of
// entries that live in xmm1..xmm11 while they can and in the frame's slots
// otherwise, with x in xmm15. Every operation is the SSE2 scalar instruction
// the interpreter's routines compile to, with the operands in the same
// order: no fused multiply-add, no reassociation. sqrt is sqrtsd, fabs and a
// sign are masks, and every other function, pow included, is a call of the
// same C library function the interpreter calls. A square is checked as
// cuadrado() checks it, with its named constants, and a square that fails
// the check calls pow out of line.
//
// Memory: one private mapping per formula, read-write while the code is
// written and read-execute after, never both. The frame is at most a page,
// so that the stack never skips its guard page.
#include "genera_nativo.h"
#include "nodo.h"

#include <xbyak/xbyak.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace funcion_interno {

namespace {

constexpr int registros = 11;       // entries in xmm1..xmm11
constexpr int hondo_maximo = 480;   // entries; the frame stays under a page
constexpr int bytes_por_nodo = 512; // room reserved per node, a bound on its code
constexpr int saltos_por_cuadrado = 5;
constexpr int frios_al_final = 32; // out-of-line calls of pow kept for the end

// Where an operand comes from.
enum e_fuente { fuente_numero, fuente_x, fuente_pila };

struct s_fuente {
    e_fuente clase;
    const double *numero; // fuente_numero: its place in the code's constants
    int entrada;          // fuente_pila: its entry
};

struct s_entrada {
    bool en_registro; // its register holds it
    bool guardada;    // its slot holds it
};

// A square whose check failed: the jumps to patch, what to keep across the
// call of pow, and where to return.
struct s_cuadrado_frio {
    std::array<size_t, saltos_por_cuadrado> saltos;
    int n_saltos;
    int entrada;                             // the base's entry, which receives the result
    int vivas;                               // entries below it
    std::array<bool, registros> en_registro; // of those, which were in registers
    bool x_en_registro;
    const double *dos;
    size_t vuelta;
};

// Decoded node: its operation and the kinds of its operands.
struct s_forma {
    e_operacion op;
    e_hoja k1, k2;
};

s_forma forma_de_nodo(const s_nodo *n)
{
    return {static_cast<e_operacion>(n->forma / 16), static_cast<e_hoja>(n->forma / 4 % 4),
            static_cast<e_hoja>(n->forma % 4)};
}

bool es_aritmetica(e_operacion op)
{
    return op == op_mas || op == op_menos || op == op_por || op == op_entre;
}

bool es_llamada(e_operacion op)
{
    return funcion_de(op) != nullptr && op != op_sqrt && op != op_abs;
}

// The C library function that the interpreter calls for op: the one its
// inline wrapper calls.
const void *funcion_c(e_operacion op)
{
    using f = double (*)(double);
    switch (op) {
    case op_log10:
        return reinterpret_cast<const void *>(static_cast<f>(::log10));
    case op_log:
        return reinterpret_cast<const void *>(static_cast<f>(::log));
    case op_exp:
        return reinterpret_cast<const void *>(static_cast<f>(::exp));
    case op_sinh:
        return reinterpret_cast<const void *>(static_cast<f>(::sinh));
    case op_cosh:
        return reinterpret_cast<const void *>(static_cast<f>(::cosh));
    case op_tanh:
        return reinterpret_cast<const void *>(static_cast<f>(::tanh));
    case op_sin:
        return reinterpret_cast<const void *>(static_cast<f>(::sin));
    case op_cos:
        return reinterpret_cast<const void *>(static_cast<f>(::cos));
    case op_tan:
        return reinterpret_cast<const void *>(static_cast<f>(::tan));
    default:
        return nullptr;
    }
}

const void *funcion_pow()
{
    using f = double (*)(double, double);
    return reinterpret_cast<const void *>(static_cast<f>(::pow));
}

bool tiene(e_hoja k) { return tiene_nodo(k); }

// What the generator takes, and the size of the form: the deepest stack of
// entries its walk builds and its count of nodes. False for an operation it
// does not know, such as that of a malformed node.
struct s_medida {
    int nodos = 0;
};

bool mide(const s_nodo *n, s_medida &m, int &hondo)
{
    const s_forma f = forma_de_nodo(n);
    m.nodos++;
    const bool conocida = es_aritmetica(f.op) || f.op == op_potencia || f.op == op_cuadrado ||
                          f.op == op_opuesto || f.op == op_numero || f.op == op_variable ||
                          funcion_de(f.op) != nullptr;
    if (!conocida)
        return false;
    if (tiene(f.k1) && tiene(f.k2)) {
        // The one evaluated first keeps its value while the other is evaluated.
        const bool segundo_antes = f.op == op_potencia;
        const s_nodo *a = segundo_antes ? ultima_hoja(n) : n->hoja1;
        const s_nodo *b = segundo_antes ? n->hoja1 : ultima_hoja(n);
        int ha = 0, hb = 0;
        if (!mide(a, m, ha) || !mide(b, m, hb))
            return false;
        hondo = ha > hb + 1 ? ha : hb + 1;
        return true;
    }
    if (tiene(f.k1) || tiene(f.k2))
        return mide(ultima_hoja(n), m, hondo);
    hondo = 1;
    return true;
}

using namespace Xbyak;
using namespace Xbyak::util;

class s_generador : public CodeGenerator {
  public:
    // Made once per process, with no buffer of its own: each formula's code
    // goes where genera says. Its label manager takes two list nodes from the
    // heap as it is made; nothing else here allocates.
    s_generador() : CodeGenerator(0, &nada_) {}

    // The code for the form with root raiz into the largo bytes at codigo,
    // its constants into constantes, with a frame for hondo entries.
    void genera(uint8_t *codigo, size_t largo, double *constantes, int hondo, const s_nodo *raiz)
    {
        top_ = codigo;
        maxSize_ = largo;
        resetSize();
        constantes_ = constantes;
        n_constantes_ = 0;
        marco_ = static_cast<uint32_t>(8 * (hondo + 1) | 8);
        con_fma_ = con_avx2();
        alto_ = 0;
        n_frios_ = 0;
        // The masks come first, 16-byte aligned for andpd and xorpd.
        signo_ = constante(-0.0);
        constante(0.0);
        abs_ = constante(std::bit_cast<double>(~(uint64_t{1} << 63)));
        constante(0.0);
        k27_ = constante(0x1.0000002p27);
        dos_ = constante(2.0);
        minimo_ = constante(cuadrado_minimo);
        maximo_ = constante(cuadrado_maximo);
        factor_ = constante(cuadrado_factor);
        // x stays in xmm15 and in the frame's first slot. The frame keeps
        // the stack 16-byte aligned at every call.
        sub(rsp, marco_);
        movsd(qword[rsp], xmm0);
        movapd(xmm15, xmm0);
        x_en_registro_ = true;
        nodo(raiz);
        lee_en(xmm0, entrada(0));
        add(rsp, marco_);
        ret();
        for (int i = 0; i < n_frios_; i++)
            cuadrado_frio(frios_[i]);
    }

  private:
    static inline uint8_t nada_ = 0;
    double *constantes_ = nullptr;
    int n_constantes_ = 0;
    uint32_t marco_ = 8;
    bool con_fma_ = false;
    const double *signo_ = nullptr, *abs_ = nullptr, *k27_ = nullptr, *dos_ = nullptr,
                 *minimo_ = nullptr, *maximo_ = nullptr, *factor_ = nullptr;
    std::array<s_entrada, hondo_maximo> pila_{};
    int alto_ = 0;
    bool x_en_registro_ = false;
    std::array<s_cuadrado_frio, frios_al_final> frios_;
    int n_frios_ = 0;

    const double *constante(double v)
    {
        constantes_[n_constantes_] = v;
        return &constantes_[n_constantes_++];
    }

    static Xmm registro(int e) { return Xmm(1 + e % registros); }
    Address hueco(int e) const { return qword[rsp + 8 * (e + 1)]; }
    Address en(const double *c) const { return ptr[rip + static_cast<const void *>(c)]; }

    static s_fuente entrada(int e) { return {fuente_pila, nullptr, e}; }

    // The value of x. A variable read is this one place.
    void asegura_x()
    {
        if (!x_en_registro_) {
            movsd(xmm15, qword[rsp]);
            x_en_registro_ = true;
        }
    }

    // A new entry on top, whose register is free once an entry that shared
    // it is in its slot.
    int empuja()
    {
        const int e = alto_++;
        if (e >= registros && pila_[e - registros].en_registro)
            guarda(e - registros, false);
        pila_[e] = {true, false};
        return e;
    }

    void guarda(int e, bool queda_en_registro)
    {
        if (!pila_[e].guardada)
            movsd(hueco(e), registro(e));
        pila_[e] = {queda_en_registro, true};
    }

    // Entry e in its register; only the top two are ever asked for, whose
    // registers no other entry holds.
    void asegura(int e)
    {
        if (!pila_[e].en_registro) {
            movsd(registro(e), hueco(e));
            pila_[e].en_registro = true;
        }
    }

    void lee_en(const Xmm &r, const s_fuente &f)
    {
        switch (f.clase) {
        case fuente_numero:
            movsd(r, en(f.numero));
            break;
        case fuente_x:
            asegura_x();
            movapd(r, xmm15);
            break;
        case fuente_pila:
            if (!pila_[f.entrada].en_registro)
                movsd(r, hueco(f.entrada));
            else if (registro(f.entrada).getIdx() != r.getIdx())
                movapd(r, registro(f.entrada));
            break;
        }
    }

    void aritmetica(e_operacion op, const Xmm &r, const Operand &o)
    {
        switch (op) {
        case op_mas:
            addsd(r, o);
            break;
        case op_menos:
            subsd(r, o);
            break;
        case op_por:
            mulsd(r, o);
            break;
        default:
            divsd(r, o);
            break;
        }
    }

    // r = r op f.
    void opera(e_operacion op, const Xmm &r, const s_fuente &f)
    {
        switch (f.clase) {
        case fuente_numero:
            aritmetica(op, r, en(f.numero));
            break;
        case fuente_x:
            asegura_x();
            aritmetica(op, r, xmm15);
            break;
        case fuente_pila:
            if (pila_[f.entrada].en_registro)
                aritmetica(op, r, registro(f.entrada));
            else
                aritmetica(op, r, hueco(f.entrada));
            break;
        }
    }

    // Before a call, which keeps no xmm register: the entries below vivas go
    // to their slots.
    void antes_de_llamar(int vivas)
    {
        for (int e = 0; e < vivas; e++)
            if (pila_[e].en_registro)
                guarda(e, false);
    }

    void llama(const void *f)
    {
        mov(rax, reinterpret_cast<uint64_t>(f));
        call(rax);
        x_en_registro_ = false;
    }

    // The result of a call, in xmm0, becomes entry e, the top.
    void resultado_en(int e)
    {
        movapd(registro(e), xmm0);
        pila_[e] = {true, false};
    }

    // The operand of kind k: the number in the node, x, or the entry e.
    static s_fuente fuente(e_hoja k, int e)
    {
        if (k == hoja_valor)
            return {fuente_numero, nullptr, 0};
        if (k == hoja_variable)
            return {fuente_x, nullptr, 0};
        return entrada(e);
    }

    s_fuente numero_de(const s_nodo *n) { return {fuente_numero, constante(n->valor), 0}; }

    // Lays out the operands of n in the interpreter's order; p and q are
    // where the first and the second are.
    void operandos(const s_nodo *n, const s_forma &f, s_fuente &p, s_fuente &q)
    {
        if (tiene(f.k1) && tiene(f.k2)) {
            if (f.op == op_potencia) { // "^" evaluates its exponent first
                nodo(ultima_hoja(n));
                nodo(n->hoja1);
                p = entrada(alto_ - 1);
                q = entrada(alto_ - 2);
            } else {
                nodo(n->hoja1);
                nodo(ultima_hoja(n));
                p = entrada(alto_ - 2);
                q = entrada(alto_ - 1);
            }
            return;
        }
        if (tiene(f.k1) || tiene(f.k2))
            nodo(ultima_hoja(n));
        p = f.k1 == hoja_valor ? numero_de(n) : fuente(f.k1, alto_ - 1);
        q = f.k2 == hoja_valor ? numero_de(n) : fuente(f.k2, alto_ - 1);
    }

    void nodo(const s_nodo *n)
    {
        const s_forma f = forma_de_nodo(n);
        s_fuente p{}, q{};
        operandos(n, f, p, q);
        if (es_aritmetica(f.op))
            binaria(f.op, p, q);
        else if (f.op == op_potencia)
            potencia(p, q);
        else if (f.op == op_cuadrado)
            cuadrado(q, p);
        else if (es_llamada(f.op))
            funcion(funcion_c(f.op), q);
        else
            unaria(f.op, q);
    }

    // The lowest entry among operands, or the top when none is an entry.
    int base_de(const s_fuente &p, const s_fuente &q) const
    {
        int b = alto_;
        if (p.clase == fuente_pila && p.entrada < b)
            b = p.entrada;
        if (q.clase == fuente_pila && q.entrada < b)
            b = q.entrada;
        return b;
    }

    void binaria(e_operacion op, const s_fuente &p, const s_fuente &q)
    {
        if (p.clase == fuente_pila) {
            asegura(p.entrada);
            opera(op, registro(p.entrada), q);
            pila_[p.entrada] = {true, false};
            alto_ = p.entrada + 1;
        } else if (q.clase == fuente_pila) {
            lee_en(xmm14, p);
            opera(op, xmm14, q);
            movapd(registro(q.entrada), xmm14);
            pila_[q.entrada] = {true, false};
        } else {
            const int e = empuja();
            lee_en(registro(e), p);
            opera(op, registro(e), q);
        }
    }

    void potencia(const s_fuente &p, const s_fuente &q)
    {
        const int base = base_de(p, q);
        antes_de_llamar(base);
        lee_en(xmm0, p);
        lee_en(xmm1, q);
        llama(funcion_pow());
        alto_ = base;
        resultado_en(empuja());
    }

    void funcion(const void *c, const s_fuente &q)
    {
        const int base = base_de(q, q);
        antes_de_llamar(base);
        lee_en(xmm0, q);
        llama(c);
        alto_ = base;
        resultado_en(empuja());
    }

    // sqrt, fabs, a sign, or the formula's only operand.
    void unaria(e_operacion op, const s_fuente &q)
    {
        int e;
        if (q.clase == fuente_pila) {
            e = q.entrada;
            asegura(e);
        } else {
            e = empuja();
            lee_en(registro(e), q);
        }
        const Xmm r = registro(e);
        if (op == op_sqrt)
            sqrtsd(r, r);
        else if (op == op_abs)
            andpd(r, en(abs_));
        else if (op == op_opuesto)
            xorpd(r, en(signo_));
        pila_[e] = {true, false};
    }

    // The place of the next instruction, as the target of a jump patched
    // in later.
    const void *aqui() const { return getCurr(); }

    // A jump taken on the condition, to a place patched in later.
    template <class F> size_t salto(F &&instruccion)
    {
        instruccion();
        return getSize();
    }

    // The exact b*b - p into error: one fused multiply-add where the
    // processor has it, as the interpreter's block of squares does, else
    // Dekker's product as error_de_cuadrado() computes it. Both are exact
    // in the range the check accepts, so both give the same error there.
    void error_de_cuadrado(const Xmm &b, const Xmm &p, const Xmm &error)
    {
        if (con_fma_) {
            movapd(error, p);
            vfmsub231sd(error, b, b);
            return;
        }
        const Xmm c = xmm13, t = xmm14;
        movsd(c, en(k27_));
        mulsd(c, b); // c = 0x1.0000002p27 * b
        movapd(t, c);
        subsd(t, b);
        subsd(c, t); // alto = c - (c - b)
        movapd(t, b);
        subsd(t, c); // bajo = b - alto
        movapd(error, c);
        mulsd(error, c);
        subsd(error, p); // alto*alto - p
        mulsd(c, en(dos_));
        mulsd(c, t);
        addsd(error, c); // + 2*alto*bajo
        mulsd(t, t);
        addsd(error, t); // + bajo*bajo
    }

    // pow(b, dos) as cuadrado() computes it: b*b where the check passes,
    // else a call of pow out of line.
    void cuadrado(const s_fuente &b, const s_fuente &dos)
    {
        int e;
        if (b.clase == fuente_pila) {
            e = b.entrada;
            asegura(e);
        } else {
            e = empuja();
            lee_en(registro(e), b);
        }
        const Xmm r = registro(e), p = xmm12, error = xmm0;
        movapd(p, r);
        mulsd(p, r); // p = b*b
        error_de_cuadrado(r, p, error);
        s_cuadrado_frio frio{};
        // p >= cuadrado_minimo, false for NaN; p < cuadrado_maximo.
        ucomisd(p, en(minimo_));
        frio.saltos[frio.n_saltos++] = salto([&] { jb(aqui()); });
        ucomisd(p, en(maximo_));
        frio.saltos[frio.n_saltos++] = salto([&] { jae(aqui()); });
        // p + cuadrado_factor * e == p
        mulsd(error, en(factor_));
        addsd(error, p);
        ucomisd(error, p);
        frio.saltos[frio.n_saltos++] = salto([&] { jne(aqui()); });
        frio.saltos[frio.n_saltos++] = salto([&] { jp(aqui()); });
        movapd(r, p);
        frio.entrada = e;
        frio.vivas = e;
        for (int i = 0; i < registros; i++)
            frio.en_registro[i] = false;
        for (int i = 0; i < e; i++)
            if (pila_[i].en_registro)
                frio.en_registro[i % registros] = true;
        frio.x_en_registro = x_en_registro_;
        frio.dos = dos.numero;
        frio.vuelta = getSize();
        pila_[e] = {true, false};
        if (n_frios_ < frios_al_final) {
            frios_[n_frios_++] = frio;
            return;
        }
        // Past those, the call stands here, jumped over.
        const size_t sobre = salto([&] { jmp(aqui(), T_NEAR); });
        cuadrado_frio(frio);
        rewrite(sobre - 4, static_cast<uint32_t>(getSize() - sobre), 4);
    }

    // The out-of-line call of pow for a square: the registers that hold
    // entries or x are kept in the slots across it.
    void cuadrado_frio(const s_cuadrado_frio &frio)
    {
        const size_t aqui = getSize();
        for (int i = 0; i < frio.n_saltos; i++)
            rewrite(frio.saltos[i] - 4, static_cast<uint32_t>(aqui - frio.saltos[i]), 4);
        // Entries below vivas that sit in registers: at most one per register,
        // the highest of those that map to it.
        std::array<int, registros> quien;
        quien.fill(-1);
        for (int i = 0; i < frio.vivas; i++)
            if (frio.en_registro[i % registros])
                quien[i % registros] = i;
        for (int r = 0; r < registros; r++)
            if (quien[r] >= 0)
                movsd(hueco(quien[r]), Xmm(1 + r));
        movapd(xmm0, registro(frio.entrada));
        movsd(xmm1, en(frio.dos));
        mov(rax, reinterpret_cast<uint64_t>(funcion_pow()));
        call(rax);
        movapd(registro(frio.entrada), xmm0);
        for (int r = 0; r < registros; r++)
            if (quien[r] >= 0)
                movsd(Xmm(1 + r), hueco(quien[r]));
        if (frio.x_en_registro)
            movsd(xmm15, qword[rsp]);
        jmp(static_cast<const void *>(getCode() + frio.vuelta), T_NEAR);
    }
};

size_t pagina() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t redondea(size_t n, size_t a) { return (n + a - 1) / a * a; }

// The mapping: its length, then the constants, then the code, whose entry
// point has before it its distance from the mapping's start.
struct s_cabecera {
    size_t largo;
    size_t reservado;
};

} // namespace

bool genera_disponible() { return true; }

void *genera_nativo(const s_nodo *raiz)
{
    s_medida medida;
    int hondo = 0;
    if (!mide(raiz, medida, hondo) || hondo > hondo_maximo)
        return nullptr;
    const size_t constantes = 16 + 2 * medida.nodos; // masks and fixed ones, two per node
    const size_t inicio_codigo = redondea(sizeof(s_cabecera) + 8 * constantes + 8, 16);
    const size_t largo_codigo = 256 + static_cast<size_t>(medida.nodos) * bytes_por_nodo;
    const size_t largo = redondea(inicio_codigo + largo_codigo, pagina());
    void *m = mmap(nullptr, largo, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return nullptr;
    auto *base = static_cast<uint8_t *>(m);
    uint8_t *codigo = base + inicio_codigo;
    size_t usado = 0;
    try {
        // One generator for every thread, one formula at a time: generating
        // is rare, and a generator per call would take from the heap.
        static std::mutex cerrojo;
        const std::lock_guard<std::mutex> con(cerrojo);
        static s_generador g;
        g.genera(codigo, largo_codigo, reinterpret_cast<double *>(base + 16), hondo, raiz);
        usado = inicio_codigo + g.getSize();
    } catch (...) { // Xbyak::Error: no room after all; std::bad_alloc making it
        munmap(m, largo);
        return nullptr;
    }
    // Only the pages the code took stay mapped.
    const size_t largo_final = redondea(usado, pagina());
    if (largo_final < largo)
        munmap(base + largo_final, largo - largo_final);
    reinterpret_cast<s_cabecera *>(base)->largo = largo_final;
    const uint64_t distancia = inicio_codigo;
    std::memcpy(codigo - 8, &distancia, 8);
    if (mprotect(m, largo_final, PROT_READ | PROT_EXEC) != 0) {
        munmap(m, largo_final);
        return nullptr;
    }
    return codigo;
}

void libera_nativo(void *codigo)
{
    uint64_t distancia;
    std::memcpy(&distancia, static_cast<uint8_t *>(codigo) - 8, 8);
    void *base = static_cast<uint8_t *>(codigo) - distancia;
    munmap(base, static_cast<const s_cabecera *>(base)->largo);
}

} // namespace funcion_interno
