// The tokenizer of both languages and its state. The language of
// function_create takes its tokens from parsea, one per call, over the text
// copied into copia; the wider language of function_create_names from
// lee_token, over the caller's text in place.
#ifndef TOKENS_H
#define TOKENS_H

#include "forma/arbol.h"
#include "funcion.h"

namespace funcion_interno {

// The tokenizer's state. Every thread has its own set, so that threads
// compiling never see each other's. The variables use the initial-exec
// model, a fixed offset from the thread pointer even in a shared library, so
// that reading them costs no call. That puts the library's whole
// thread-local block into the small static reserve that dlopen draws on,
// which is why the copy of the text lives on the heap, one buffer per
// thread made on the thread's first compile. constinit: no variable needs a
// dynamic initializer, so no access goes through a wrapper call.
constexpr int largo_copia = FUNCTION_MAX_TEXT + 1; // the longest text and its terminator
// The text being tokenized, the index of its next character, and the length
// of the name matched last.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit char *copia;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit int cursor;
[[gnu::tls_model("initial-exec")]] extern thread_local constinit int inc;

// function_create's language: whether the text at cursor starts with s2,
// whose length then goes to inc; and the next token. A text passed in
// starts a new text, which ends the process when it is too long.
bool equal(const char *s2);
void parsea(const char *texto, e_tipo *tipo, double *valor, char *variable, char *operador,
            f_matematica *funcion);

// A token of the wider language of function_create_names.
enum e_token {
    token_fin,
    token_numero,
    token_nombre,
    token_operador, // ( ) , or the code of an operator of the operation table
    token_desconocido,
};

struct s_token {
    e_token tipo;
    int inicio;    // the index of its first character
    int fin;       // the index just past its last
    double valor;  // a number's
    char operador; // an operator's code, or the parenthesis or comma
};

// The token of the wider language that starts at s[i] or after the blanks
// there, into t; a token_fin at the terminator.
void lee_token(const char *s, int i, s_token *t);

} // namespace funcion_interno

#endif
