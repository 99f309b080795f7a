// The stand-in of the outside traceability library: the export envioXML as the sender calls it,
// scripted through a folder that the environment names (NORIX_SAFETRACE_STANDIN_PASTA). Each call
// writes its four texts, byte for byte, to chamada-<n>-url, -xml, -usuario and -senha and answers
// the bytes of resposta-<n>, else of resposta, else "Recebido". The answer is the library's memory,
// given back through liberaRespostaXML; an answer never given back is counted in pendentes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

std::string pasta()
{
    const char* p = std::getenv("NORIX_SAFETRACE_STANDIN_PASTA");
    return p ? std::string(p) : std::string();
}

bool existe(const std::string& caminho)
{
    struct stat s {};
    return ::stat(caminho.c_str(), &s) == 0;
}

void grava(const std::string& caminho, const char* texto)
{
    std::ofstream f(caminho, std::ios::binary);
    f << (texto ? texto : "");
}

bool le(const std::string& caminho, std::string& texto)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    texto = s.str();
    return true;
}

void conta(const std::string& nome, int passo)
{
    std::string texto;
    const std::string caminho = pasta() + "/" + nome;
    const int n = le(caminho, texto) ? std::atoi(texto.c_str()) : 0;
    grava(caminho, std::to_string(n + passo).c_str());
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml,
                                                                        const char* usuario, const char* senha)
{
    const std::string p = pasta();
    std::string resposta = "Recebido";
    if (!p.empty()) {
        int n = 1;
        while (existe(p + "/chamada-" + std::to_string(n) + "-url"))
            ++n;
        const std::string base = p + "/chamada-" + std::to_string(n);
        grava(base + "-xml", xml);
        grava(base + "-usuario", usuario);
        grava(base + "-senha", senha);
        grava(base + "-url", url);
        if (!le(p + "/resposta-" + std::to_string(n), resposta))
            le(p + "/resposta", resposta);
        conta("pendentes", 1);
    }
    char* copia = static_cast<char*>(std::malloc(resposta.size() + 1));
    std::memcpy(copia, resposta.c_str(), resposta.size() + 1);
    return copia;
}

extern "C" __attribute__((visibility("default"))) void liberaRespostaXML(const char* resposta)
{
    std::free(const_cast<char*>(resposta));
    if (!pasta().empty())
        conta("pendentes", -1);
}
