#pragma once
// The four boleto layouts, one A4 portrait page each: TBoleto (every bank), TBoletoSemRegistro
// (bank 399 without registered collection), TBoleto104 and TBoleto021. Each has four parts, top
// to bottom: the delivery receipt (suffix "Entrega", when asked for), the payer's receipt (no
// suffix), the registration form ("2", when asked for) and the compensation form with the
// barcode ("3"). PreencherBoleto fills them from a title.
#include <QHash>
#include <functional>
#include <map>
#include <memory>

#include "boletos/gbCobranca.h"
#include "platform/report/Report.h"

namespace boletos {

class TBoletoLayout : public rpt::TReport {
    NORIX_CLASS(TBoletoLayout, rpt::TReport)
public:
    enum TVariante { vPadrao, vSemRegistro, v104, v021 };
    TBoletoLayout(core::TComponent* owner, TVariante variante);

    // Fills every part from the title; raises when the nosso número or the bank is not usable.
    void PreencherBoleto(TgbTitulo& titulo);
    // The instruction lines the payer's receipt prints.
    QStringList InstrucoesImpressas() const;
    // The printer the layout prints on; empty: the system's current printer.
    QString PrinterName;

    rpt::TBand* QRBandComprovanteEntrega = nullptr;
    rpt::TBand* QRSubDetail1 = nullptr;
    rpt::TBand* QRFichaRegistro = nullptr;
    rpt::TBand* bandDetalhe = nullptr;

    rpt::TLabel* Rotulo(const QString& nome) const;
    rpt::TMemo* Memo(const QString& nome) const;
    rpt::TImage* Imagem(const QString& nome) const;

protected:
    void bandDetalheBeforePrint(rpt::TBand& Sender, bool& PrintBand);

private:
    void montarEntrega(rpt::TBand* band);
    void montarParte(rpt::TBand* band, const QString& s, bool corte);
    void preencherParte(const TgbTitulo& t, const QString& s);
    void preencherEntrega(const TgbTitulo& t);
    void escreve(const QString& nome, const QString& texto);
    // A printable by name, remembered: a fill looks up some four hundred of them.
    template <class T> T* componente(const QString& nome) const;

    TVariante variante_;
    mutable QHash<QString, core::TComponent*> porNome_;
    QString codigoBarras_;
    // The texts of one fill, shared by every part.
    struct Dados {
        QString codigo, agenciaCodigo, nossoNumero, carteira, especie, usoBanco, cip, nomeBanco, linhaDigitavel;
        QStringList instrucoes;
    } d_;
};

class TBoleto : public TBoletoLayout {
    NORIX_CLASS(TBoleto, TBoletoLayout)
public:
    explicit TBoleto(core::TComponent* owner) : TBoletoLayout(owner, vPadrao) {}
};

class TBoletoSemRegistro : public TBoletoLayout {
    NORIX_CLASS(TBoletoSemRegistro, TBoletoLayout)
public:
    explicit TBoletoSemRegistro(core::TComponent* owner) : TBoletoLayout(owner, vSemRegistro) {}
};

class TBoleto104 : public TBoletoLayout {
    NORIX_CLASS(TBoleto104, TBoletoLayout)
public:
    explicit TBoleto104(core::TComponent* owner) : TBoletoLayout(owner, v104) {}
};

class TBoleto021 : public TBoletoLayout {
    NORIX_CLASS(TBoleto021, TBoletoLayout)
public:
    explicit TBoleto021(core::TComponent* owner) : TBoletoLayout(owner, v021) {}
};

// The layout for a title: 399 without registration, 104, 021, or the common one.
std::unique_ptr<TBoletoLayout> EscolherLayout(const TgbTitulo& titulo);
// The class name of that layout.
QString NomeLayout(const TgbTitulo& titulo);
// A layout by class name ("TBoleto104"); nullptr for an unknown name.
std::unique_ptr<TBoletoLayout> CriarLayout(const QString& nomeClasse);
// The layouts of a run of boletos, one of each kind, filled again for each title: making the
// printables of a layout costs more than filling them.
class TLayoutsBoleto {
public:
    // The layout of the title (or `modelo`, a class name), filled; raises for an unknown model or
    // a title that cannot be filled.
    TBoletoLayout& Preencher(TgbTitulo& titulo, const QString& modelo = QString());
private:
    std::map<QString, std::unique_ptr<TBoletoLayout>> layouts_;
};

// The boletos of many titles in one PDF file, each with its own layout or with `modelo`.
void GerarPDFTitulos(const std::vector<TgbTitulo*>& titulos, const QString& arquivo, const QString& modelo = QString());
// The same for the titles `proximo` gives, one at a time until nullptr (each needed only until
// the next call): each drawn as it comes, so that they need not all be held at once.
void GerarPDFTitulos(const std::function<TgbTitulo*()>& proximo, const QString& arquivo, const QString& modelo = QString());

} // namespace boletos
