// Registers beyond what an evaluation keeps on its stack: lent by the
// thread from blocks of its own, taken and given back in the order of a
// stack, so that an evaluation that a caller's function starts inside
// another takes room of its own. A block is made the first time a thread
// needs more room than it has and kept until the thread ends, so that
// evaluations after the first allocate nothing.
#ifndef PRESTAMO_H
#define PRESTAMO_H

#include <cstddef>

namespace funcion_interno {

class s_prestamo {
  public:
    explicit s_prestamo(size_t n); // n doubles; ends the process when none can be had
    ~s_prestamo();
    s_prestamo(const s_prestamo &) = delete;
    s_prestamo &operator=(const s_prestamo &) = delete;
    double *datos() const { return datos_; }

  private:
    double *datos_;
    size_t n_;
};

} // namespace funcion_interno

#endif
