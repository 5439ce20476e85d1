// Numbers written as labels of a picture.
#ifndef FXPLOT_NUMERO_H
#define FXPLOT_NUMERO_H

#include <string>
#include <vector>

// v with d significant digits: in plain notation ("2020", "-0.05") when its
// power of ten is from -4 to 6, which the digits are widened to reach; with
// an exponent otherwise ("1.5e+10"). No trailing zeros, no "-0".
std::string con_digitos(double v, int d);

// The stretch of values a label stands for, such as a row of the picture.
struct Intervalo {
    double menor;
    double mayor;
};

// The labels of values read side by side, such as the ends of a range: at
// least three significant digits, and as many more as it takes for each
// label to differ from its neighbours wherever the values differ, and, when
// dentro gives each value's interval, to name a number inside it.
std::vector<std::string> etiquetas(const std::vector<double> &valores,
                                   const std::vector<Intervalo> &dentro = {});

// The same in the form of a picture, where plain notation stops at a power
// of ten of 6 or -4 as well, "2.5×10⁷" takes the place of an exponent and
// every minus sign is U+2212: "−2.5", "−10⁷".
std::vector<std::string> etiquetas_svg(const std::vector<double> &valores);

#endif
