#include "svg.h"

#include <cstdio>

namespace {

std::string escapa(const std::string &s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

std::string px(double v)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f", v);
    return texto;
}

std::string hex(Rgb c)
{
    char texto[8];
    std::snprintf(texto, sizeof texto, "#%02x%02x%02x", c.r, c.g, c.b);
    return texto;
}

std::string punto(Punto p) { return px(p.x) + "," + px(p.y); }

std::string atributo(const char *nombre, const std::string &valor)
{
    return valor.empty() ? "" : std::string(" ") + nombre + "=\"" + escapa(valor) + "\"";
}

std::string rect_de(const Rectangulo &r)
{
    return "x=\"" + px(r.x) + "\" y=\"" + px(r.y) + "\" width=\"" + px(r.ancho) + "\" height=\"" +
           px(r.alto) + "\"";
}

// One primitive as an SVG element, each kind by its overload. The text is
// appended piece by piece to one string.
struct Elemento {
    std::string &s;

    void operator()(const Segmento &l) const
    {
        s.append("<line").append(atributo("class", l.clase));
        s.append(" x1=\"").append(px(l.a.x)).append("\" y1=\"").append(px(l.a.y));
        s.append("\" x2=\"").append(px(l.b.x)).append("\" y2=\"").append(px(l.b.y));
        s.append("\" stroke=\"").append(hex(l.color)).append("\"");
        if (l.grosor != 1)
            s.append(" stroke-width=\"").append(px(l.grosor)).append("\"");
        s.append("/>\n");
    }
    void operator()(const Rectangulo &r) const
    {
        s.append("<rect").append(atributo("id", r.id)).append(" ").append(rect_de(r));
        if (r.relleno)
            s.append(" fill=\"").append(hex(r.color)).append("\"/>\n");
        else
            s.append(" fill=\"none\" stroke=\"").append(hex(r.color)).append("\"/>\n");
    }
    void operator()(const Trazo &t) const
    {
        s.append("<path").append(atributo("id", t.id)).append(" class=\"curve\" d=\"");
        for (const std::vector<Punto> &parte : t.partes) {
            s.append("M").append(punto(parte.front()));
            for (std::size_t i = 1; i < parte.size(); i++)
                s.append("L").append(punto(parte[i]));
            if (parte.size() == 1) // no length, and the round cap shows the point
                s.append("L").append(punto(parte.front()));
        }
        s.append("\" fill=\"none\" stroke=\"").append(hex(t.color));
        s.append("\" stroke-width=\"").append(px(t.grosor));
        s.append("\" stroke-linejoin=\"round\" stroke-linecap=\"round\" "
                 "clip-path=\"url(#area)\"/>\n");
    }
    void operator()(const Poligono &p) const
    {
        s.append("<polygon").append(atributo("class", p.clase)).append(" points=\"");
        for (std::size_t i = 0; i < p.puntos.size(); i++)
            s.append(i == 0 ? "" : " ").append(punto(p.puntos[i]));
        s.append("\" fill=\"").append(hex(p.color)).append("\"/>\n");
    }
    void operator()(const Texto &t) const
    {
        static const char *const anclas[] = {"start", "middle", "end"};
        s.append("<text x=\"").append(px(t.p.x)).append("\" y=\"").append(px(t.p.y));
        s.append("\" text-anchor=\"").append(anclas[t.ancla]).append("\"");
        s.append(atributo("class", t.clase));
        if (t.giro != 0) {
            s.append(" transform=\"rotate(").append(px(t.giro)).append(" ").append(px(t.p.x));
            s.append(" ").append(px(t.p.y)).append(")\"");
        }
        s.append(">").append(escapa(t.texto)).append("</text>\n");
    }
};

} // namespace

std::string escribe_svg(const Lamina &l)
{
    const std::string w = std::to_string(l.ancho), h = std::to_string(l.alto);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" font-family=\"" + familia_de_letra +
                    ", Verdana, sans-serif\" font-size=\"" + px(l.letra) + "\">\n<title>" +
                    escapa(l.titulo) + "</title>\n<defs><clipPath id=\"area\"><rect " +
                    rect_de(l.area) + "/></clipPath></defs>\n";
    for (const Primitiva &p : l.primitivas)
        std::visit(Elemento{s}, p);
    return s + "</svg>\n";
}
