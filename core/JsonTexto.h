#pragma once
// JSON texts written byte for byte as QJsonDocument writes them, for writers that build a
// document's bytes themselves where thousands of them are written.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace core {

// Appends `texto` as QJsonDocument writes a JSON string.
void EscreveTextoJson(QByteArray& saida, QStringView texto);
// The same at `saida`, which has room for 6 bytes a character and the quotes; returns the end.
char* EscreveTextoJson(char* saida, QStringView texto);

// A JSON object of texts, whole numbers, booleans and nulls, written compact as QJsonDocument
// writes a QJsonObject: its pairs in the order of their names, a name given again replacing the
// value it had. Names are plain ASCII (no quote, backslash or control character).
class ObjetoJson {
public:
    class Valor {
    public:
        Valor(std::nullptr_t) {}
        Valor(bool b) : tipo_(b ? Tipo::Verdadeiro : Tipo::Falso) {}
        Valor(int n) : tipo_(Tipo::Inteiro), inteiro_(n) {}
        Valor(qint64 n) : tipo_(Tipo::Inteiro), inteiro_(n) {}
        Valor(QString texto) : tipo_(Tipo::Texto), texto_(std::move(texto)) {}
        Valor(const char*) = delete;   // a name's text would become a boolean

    private:
        friend class ObjetoJson;
        enum class Tipo { Nulo, Verdadeiro, Falso, Inteiro, Texto };
        Tipo tipo_ = Tipo::Nulo;
        qint64 inteiro_ = 0;
        QString texto_;
    };

    ObjetoJson() = default;
    ObjetoJson(std::initializer_list<std::pair<const char*, Valor>> pares);
    void insert(const char* nome, Valor valor);
    QByteArray toJson() const;

private:
    std::vector<std::pair<const char*, Valor>> pares_;   // in name order
};

} // namespace core
