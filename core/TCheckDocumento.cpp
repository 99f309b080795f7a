#include "core/TCheckDocumento.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

// The digits of a printed number without its separators; empty when anything else is in it.
std::vector<int> Digitos(const QString& texto)
{
    std::vector<int> digitos;
    for (QChar c : texto) {
        if (c == u' ' || c == u'-' || c == u'.' || c == u'/')
            continue;
        if (c < u'0' || c > u'9')
            return {};
        digitos.push_back(c.unicode() - u'0');
    }
    return digitos;
}

// Modulo 11 over the first `quantos` digits with the weights given from the first digit on.
int Digito(const std::vector<int>& d, int quantos, const int* pesos)
{
    int soma = 0;
    for (int i = 0; i < quantos; ++i)
        soma += d[std::size_t(i)] * pesos[i];
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool Confere(const QString& texto, std::size_t tamanho, const int* pesos1, const int* pesos2)
{
    const std::vector<int> d = Digitos(texto);
    if (d.size() != tamanho || std::all_of(d.begin(), d.end(), [](int x) { return x == 0; }))
        return false;
    const int n = int(tamanho);
    return Digito(d, n - 2, pesos1) == d[tamanho - 2] && Digito(d, n - 1, pesos2) == d[tamanho - 1];
}

} // namespace

bool TCheckCGC::Valid() const
{
    static const int pesos1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return Confere(cgc_, 14, pesos1, pesos2);
}

bool TCheckCPF::Valid() const
{
    static const int pesos1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return Confere(cpf_, 11, pesos1, pesos2);
}

} // namespace core
