#pragma once
// Shared by the units of the bank classes: the width notations of their tables and the class
// of each code.
#include "boletos/gbCobranca.h"

#include <functional>
#include <initializer_list>
#include <type_traits>

namespace boletos::gbcob {

// P:n (zeros on the left), P:n blank (blanks on the left), P:n left (blanks on the right).
inline QString Z(const QString& s, int n) { return AjustarTexto(s, n, false, QLatin1Char('0')); }
inline QString B(const QString& s, int n) { return AjustarTexto(s, n, false, QLatin1Char(' ')); }
inline QString L(const QString& s, int n) { return AjustarTexto(s, n, true, QLatin1Char(' ')); }

// A CNAB record assembled piece by piece in one buffer, its fields cut and padded as Z, B and L
// do: a long remittance writes a hundred thousand of them.
class LinhaCnab {
public:
    explicit LinhaCnab(int tamanho = 400) { s_.reserve(tamanho); }
    LinhaCnab& operator<<(QStringView texto) { s_ += texto; return *this; }
    LinhaCnab& operator<<(QLatin1StringView texto) { s_ += texto; return *this; }
    LinhaCnab& operator<<(QChar c) { s_ += c; return *this; }
    LinhaCnab& Z(const QString& s, int n) { AcrescentarAjustado(s_, s, n, false, QLatin1Char('0')); return *this; }
    LinhaCnab& B(const QString& s, int n) { AcrescentarAjustado(s_, s, n, false, QLatin1Char(' ')); return *this; }
    LinhaCnab& L(const QString& s, int n) { AcrescentarAjustado(s_, s, n, true, QLatin1Char(' ')); return *this; }
    LinhaCnab& Ajustado(const QString& s, int n, bool esquerda, QChar preenchimento)
    {
        AcrescentarAjustado(s_, s, n, esquerda, preenchimento);
        return *this;
    }
    LinhaCnab& Brancos(int n) { s_.resize(s_.size() + n, QLatin1Char(' ')); return *this; }
    LinhaCnab& Zeros(int n) { s_.resize(s_.size() + n, QLatin1Char('0')); return *this; }
    // The field texts below, written straight into the line.
    LinhaCnab& Data(core::TDateTime data, bool quatroDigitosAno);   // DataCnab
    LinhaCnab& Centavos(Currency valor, int n);                      // ValorEmCentavos(valor, n).right(n)
    LinhaCnab& Numero(qint64 numero, int n);                         // Z(QString::number(numero), n), numero >= 0
    QString Texto() && { return std::move(s_); }
private:
    QString s_;
};

// A piece of a barcode's free field or of the digits a check digit is worked from: a text as it
// is, or worked out only when its turn comes, laid as it is or fitted to a width as Z, B and L
// fit it. Its texts must outlive it: pieces live for the expression that joins them.
class Peca {
public:
    Peca(QStringView texto) : texto_(texto) {}                 // NOLINT: a text is a piece
    Peca(const QString& texto) : texto_(texto) {}              // NOLINT
    Peca(const TextoCurto& texto) : texto_(texto.Vista()) {}   // NOLINT
    Peca(const char16_t* texto) : texto_(texto) {}             // NOLINT
    template <class F, std::enable_if_t<std::is_invocable_v<const F&>, int> = 0>
    Peca(const F& calcula)   // NOLINT: a text worked out when its turn comes
        : objeto_(&calcula), calcula_([](const void* f, TextoCurto& saida) { saida << (*static_cast<const F*>(f))(); })
    {
    }
    // The nosso número's check digit of `t`, worked out when its turn comes.
    static Peca Digito(const TgbTitulo& t);
    Peca Ajustada(int largura, bool esquerda, QChar preenchimento) const
    {
        Peca p = *this;
        p.largura_ = largura;
        p.esquerda_ = esquerda;
        p.preenchimento_ = preenchimento;
        return p;
    }
    // Worked out and written just before what `saida` holds.
    void EscreverAntes(class TextoAoContrario& saida) const;

private:
    QStringView texto_;
    const void* objeto_ = nullptr;
    void (*calcula_)(const void*, TextoCurto&) = nullptr;
    int largura_ = -1;   // laid as it is
    bool esquerda_ = false;
    QChar preenchimento_;
};
inline Peca Zp(const Peca& p, int n) { return p.Ajustada(n, false, QLatin1Char('0')); }   // as Z
// The pieces joined in their order, each worked out and fitted from the last to the first: the
// order in which the bank classes have always taken a title's fields, so that of two fields too
// long for the barcode the same one is named.
TextoCurto Juntar(std::initializer_list<Peca> pecas);

// The last two digits of the current year.
QString AnoCorrente();
// r = remainder of modulo 11 with weights 2 to 7: "0" for 0, "P" for 1, else 11 - r.
QString DigitoBradesco(QStringView x);
// The beneficiary code made 7 wide, or kept at its own length when longer.
QString CodigoCedente7(const QString& codigoCedente);

// The class of each of the 28 codes.
TgbClasseBanco Classe(const QString& codigo);
TgbClasseBanco Classe237();
TgbClasseBanco Classe341ou653(const QString& codigo);
TgbClasseBanco Classe104();
TgbClasseBanco Classe021();
// The species bank 104 prints.
QString CodigoEspecie104(TEspecieDocumento especie);

// The parts of a CNAB 400 layout that 341, 653 and 104 share.
QString DataCnab(core::TDateTime data, bool quatroDigitosAno);
core::TDateTime LerDataCnab(const QString& texto);   // ddmmyy or ddmmyyyy; zeros or blanks give 0
Currency LerCentavos(const QString& texto);
int LerInteiro(const QString& texto);
QString CodigoInscricao400(TTipoInscricao tipo);
QString EnderecoCnab(const TgbEndereco& e);
QString CepCnab(const QString& cep);
// One record of a return file as a bank reader reads it, line by line: its fields by their
// positions (1-based, both ends included, as the layouts list them). A record of another length
// than the layout's, or a field that cannot be read, refuses the file with a message that names
// the line, the positions and the field.
class RegistroRetorno {
public:
    RegistroRetorno(const QString& linha, int numero, int tamanho);
    int Numero() const { return numero_; }
    QString Texto(int de, int ate) const { return linha_.mid(de - 1, ate - de + 1); }
    bool Tipo(int posicao, QLatin1Char tipo) const { return linha_.at(posicao - 1) == tipo; }
    core::TDateTime Data(int de, int ate, const char* campo) const;          // blank or zeros: no date
    Currency Centavos(int de, int ate, const char* campo, bool aparado = false) const;
    int Inteiro(int de, int ate, const char* campo, bool aparado = false) const;
    // Refuses the file when this record, the last of the file, is not the trailer it must end
    // with (`tipo` at `posicao`): the file was cut short.
    void ExigirTrailer(int posicao, QLatin1Char tipo, const char* registro) const;

private:
    template <class Leitura> auto campo(int de, int ate, const char* nome, Leitura ler) const;
    QString linha_;
    int numero_;
};

// The amounts of a CNAB 400 return detail, at the positions banks 341, 653 and 104 share.
void LerValoresRetorno400(TgbTitulo& titulo, const RegistroRetorno& registro);
// Walks the records of a CNAB 400 return after its header, one at a time: `detalhe` reads each of
// type "1", others are stepped over. The file must end with its trailer (type "9"), nothing may
// follow it, and the trailer's record number must count the file's records.
void LerRegistrosRetorno400(const LinhasCnab& retorno, const std::function<void(const RegistroRetorno&)>& detalhe);
// Walks the records of a CNAB 240 return of one lote after its file and lote headers: `titulo`
// reads each segment T with the segment U that must follow it; a U without its T is refused, and
// other segments are stepped over, each noted in `avisos`. The file must end with its lote trailer
// and its file trailer, none may come before, and their counts must be those of the records read.
void LerRegistrosRetorno240(const LinhasCnab& retorno, QStringList& avisos,
                            const std::function<void(const RegistroRetorno& t, const RegistroRetorno& u)>& titulo);

} // namespace boletos::gbcob
