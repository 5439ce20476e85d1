// The end of the process for what no formula causes: a malformed tree
// reaching evaluation, an over-long text, an exhausted heap, a misused
// handle. Faults in a formula go through the check instead.
#ifndef TERMINA_H
#define TERMINA_H

namespace funcion_interno {

[[noreturn]] void termina();

} // namespace funcion_interno

#endif
