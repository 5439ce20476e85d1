#!/usr/bin/env bash
# Runs fxcalc under valgrind's memcheck on a few inputs. Any memory error
# fails. A clean formula must free every block; after reporting errors the
# program exits still holding its tree, so there only blocks that are no
# longer reachable count as leaks.
set -u
fxcalc=$1
fallos=0

corre() { # input (printf format), leak kinds that fail
    local salida
    salida=$(printf "$1" | valgrind -q --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=all --errors-for-leak-kinds="$2" "$fxcalc" 2>&1 >/dev/null)
    if [ $? -eq 99 ]; then
        printf 'memcheck found errors for input %q:\n%s\n' "$1" "$salida"
        fallos=1
    fi
}

corre 'x^2+1\n' all
corre 'sqrt(abs(x-2))+log(x+1)*sin(x)^2/(1e400-x)\n' all
corre '2+*3\n' definite,indirect,possible
corre 'foo+sinx\n' definite,indirect,possible
corre '\n' definite,indirect,possible
exit $fallos
