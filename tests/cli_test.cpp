// Runs the fxcalc program on a given standard input and compares its whole
// output and its exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Salida {
    std::string out;
    std::string err;
    int estado = -1; // exit status, or -1 when ended by a signal
};

std::string lee_todo(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

bool escribe_todo(int fd, const std::string &s)
{
    size_t hecho = 0;
    while (hecho < s.size()) {
        ssize_t n = write(fd, s.data() + hecho, s.size() - hecho);
        if (n <= 0)
            return false; // the program stopped reading: fine for an over-long line
        hecho += static_cast<size_t>(n);
    }
    return true;
}

// A running fxcalc with pipes to its three standard streams.
class Programa {
  public:
    Programa()
    {
        std::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            execl(FXCALC_PATH, FXCALC_PATH, static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }

    // Reads n bytes of standard output, or less at its end or when nothing
    // comes for ten seconds: a program waiting for input may hold its prompt.
    std::string lee(size_t n)
    {
        std::string s(n, '\0');
        size_t hecho = 0;
        pollfd espera{out_, POLLIN, 0};
        while (hecho < n && poll(&espera, 1, 10000) == 1) {
            ssize_t r = read(out_, s.data() + hecho, n - hecho);
            if (r <= 0)
                break;
            hecho += static_cast<size_t>(r);
        }
        s.resize(hecho);
        return s;
    }

    void escribe(const std::string &entrada)
    {
        escribe_todo(in_, entrada);
        close(in_);
        in_ = -1;
    }

    Salida termina()
    {
        if (in_ >= 0)
            close(in_);
        Salida s;
        s.out = lee_todo(out_);
        s.err = lee_todo(err_);
        close(out_);
        close(err_);
        int estado = 0;
        waitpid(pid_, &estado, 0);
        s.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        return s;
    }

  private:
    pid_t pid_;
    int in_, out_, err_;
};

Salida ejecuta(const std::string &entrada)
{
    Programa p;
    p.escribe(entrada);
    return p.termina();
}

const std::string prompt = "Introduce f(x): \n";

// The output of a clean run: the echo and the table for x = 0..4.
std::string tabla(const std::string &formula, const std::vector<const char *> &valores)
{
    std::string s = prompt + "f(x)=" + formula + "\n";
    for (size_t i = 0; i < valores.size(); i++)
        s += "x=" + std::to_string(i) + ".000000\nf(x)=" + valores[i] + "\n";
    return s;
}

std::string bloque(const std::string &mensaje, const std::string &formula, int posicion)
{
    return "Error:" + mensaje + "\nf(x)=" + formula + "\n     " + std::string(posicion, ' ') +
           "^\n";
}

struct CasoCli {
    const char *nombre;
    std::string entrada;
    std::string salida;
    int estado;
};

void PrintTo(const CasoCli &c, std::ostream *os) { *os << c.nombre; }

class Program : public testing::TestWithParam<CasoCli> {};

TEST_P(Program, PrintsExactlyWhatItShould)
{
    Salida s = ejecuta(GetParam().entrada);
    EXPECT_EQ(s.out, GetParam().salida);
    EXPECT_EQ(s.estado, GetParam().estado);
    EXPECT_EQ(s.err, "");
}

// The values of x and of x^2+1 for x = 0..4, as the table prints them.
const std::vector<const char *> valores_de_x = {"0.000000", "1.000000", "2.000000", "3.000000",
                                                "4.000000"};
const std::vector<const char *> valores_de_x2_mas_1 = {"1.000000", "2.000000", "5.000000",
                                                       "10.000000", "17.000000"};

const std::string larga = "x" + [] {
    std::string s;
    for (int i = 0; i < 511; i++)
        s += "+x";
    return s;
}(); // 1023 characters, 512 times x

INSTANTIATE_TEST_SUITE_P(
    Sessions, Program,
    testing::Values(
        CasoCli{"Square", "x^2+1\n",
                "Introduce f(x): \n"
                "f(x)=x^2+1\n"
                "x=0.000000\nf(x)=1.000000\n"
                "x=1.000000\nf(x)=2.000000\n"
                "x=2.000000\nf(x)=5.000000\n"
                "x=3.000000\nf(x)=10.000000\n"
                "x=4.000000\nf(x)=17.000000\n",
                0},
        CasoCli{"MissingFirstOperand", "2+*3\n",
                "Introduce f(x): \nError:Missing First Operator\nf(x)=2+*3\n       ^\n", 255},
        CasoCli{"EmptyLine", "\n", prompt + bloque("Bad Tree", "", 0), 255},
        CasoCli{"NoInput", "", prompt + bloque("Bad Tree", "", 0), 255},
        CasoCli{"OnlyCarriageReturnLineFeed", "\r\n", prompt + bloque("Bad Tree", "", 0), 255},
        CasoCli{"ErrorsInsideAnArgument", "x+sin(x x)\n",
                prompt + bloque("Missing Operator", "x+sin(x x)", 8) +
                    bloque("Unknow Function", "x+sin(x x)", 7) +
                    bloque("Missing Operator", "x+sin(x x)", 7) +
                    bloque("Missing Argument", "x+sin(x x)", 7),
                255},
        CasoCli{"OnlyANumber", "5\n",
                tabla("5", {"5.000000", "5.000000", "5.000000", "5.000000", "5.000000"}), 0},
        CasoCli{"TwoErrors", "sinx\n",
                prompt + bloque("Missing Operator", "sinx", 3) +
                    bloque("Missing Argument", "sinx", 0),
                255},
        CasoCli{"ThreeErrorsAtOnePlace", "2 + 3\n",
                prompt + bloque("Unknow Function", "2 + 3", 1) +
                    bloque("Missing Operator", "2 + 3", 1) + bloque("Missing Argument", "2 + 3", 1),
                255},
        CasoCli{"NegativeZero", "-x\n",
                tabla("-x", {"-0.000000", "-1.000000", "-2.000000", "-3.000000", "-4.000000"}), 0},
        CasoCli{"UnclosedParenthesis", "(x\n", tabla("(x", valores_de_x), 0},
        CasoCli{"SurplusParenthesis", "x)\n", tabla("x)", valores_de_x), 0},
        CasoCli{"Infinity", "1/x\n",
                tabla("1/x", {"inf", "1.000000", "0.500000", "0.333333", "0.250000"}), 0},
        CasoCli{"CarriageReturnLineFeed", "x^2+1\r\n", tabla("x^2+1", valores_de_x2_mas_1), 0},
        CasoCli{"LastLineWithoutLineFeed", "x^2+1", tabla("x^2+1", valores_de_x2_mas_1), 0},
        CasoCli{"OnlyTheFirstLine", "x\n2+*\n", tabla("x", valores_de_x), 0},
        CasoCli{"NulEndsTheFormula", std::string("x\0+*junk\n", 9), tabla("x", valores_de_x), 0},
        CasoCli{
            "LongestFormula", larga + "\n",
            tabla(larga, {"0.000000", "512.000000", "1024.000000", "1536.000000", "2048.000000"}),
            0},
        CasoCli{
            "LongestFormulaWithCarriageReturn", larga + "\r\n",
            tabla(larga, {"0.000000", "512.000000", "1024.000000", "1536.000000", "2048.000000"}),
            0}),
    [](const testing::TestParamInfo<CasoCli> &info) { return info.param.nombre; });

TEST(Program, RejectsALineTooLong)
{
    for (const std::string &entrada : {larga + "x\n", larga + "xy\r\n", larga + "x",
                                       larga + "\rxy\n", std::string(100000, '1') + "\n"}) {
        Salida s = ejecuta(entrada);
        EXPECT_EQ(s.out, prompt);
        EXPECT_EQ(s.estado, 255);
        EXPECT_NE(s.err.find("at most 1023 characters"), std::string::npos) << s.err;
    }
}

// The prompt must be on the screen while the program waits for its line.
TEST(Program, ShowsThePromptBeforeReading)
{
    Programa p;
    EXPECT_EQ(p.lee(16), "Introduce f(x): ");
    p.escribe("x\n");
    Salida s = p.termina();
    EXPECT_EQ("Introduce f(x): " + s.out, tabla("x", valores_de_x));
    EXPECT_EQ(s.estado, 0);
}

} // namespace
