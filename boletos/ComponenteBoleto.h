#pragma once
// The outside boleto component (an account object with one collection document at a time, printing
// without preview) and the stand-in this system puts in its place, which lays each document out
// with the system's own boleto layouts. ConfiguraComponenteBoleto and AdicionaDocumentoBoleto fill it
// from a title of a laser boleto query: the print window and the boleto engine share them.
#include <QStringList>
#include <memory>
#include <vector>

#include "boletos/gbCobranca.h"
#include "platform/data/TDataSet.h"

namespace boletos {

// One collection document of the component: texts as the component takes them (dates "dd/mm/yyyy").
struct DocumentoCobranca {
    QString NumeroDocumento, NomeSacado, CNPJSacado, CPFSacado, EnderecoSacado, BairroSacado, CidadeSacado,
        EstadoSacado, CepSacado, DataDocumento, DataVencimento, DataProcessamento;
    double ValorDocumento = 0, PercentualJurosDiaAtraso = 0, ValorJurosDiaAtraso = 0, PercentualMultaAtraso = 0,
           valorMultaAtraso = 0, ValorDesconto = 0, ValorOutrosAcrescimos = 0;
    struct {
        QString Demonstrativo, InstrucoesCaixa;
    } PadroesBoleto;
    struct Email {
        QString Nome, Endereco;
    };
    std::vector<Email> EnderecosEmailSacado;
    struct {
        int Imprime = 0, EnviaEmail = 0, GravaRemessa = 0;
    } ControleProcessamentoDocumento;
    QString NossoNumero;
    bool CalculaDacNossoNumero = false;
};

// The members the print routines use. The SMTP password is held only to be handed on: it is never
// written out, logged or shown.
class ComponenteBoleto {
public:
    virtual ~ComponenteBoleto() = default;
    QString CodigoAgencia, NumeroContaCorrente, CodigoCedente;
    QString InicioNossoNumero, FimNossoNumero, ProximoNossoNumero;
    struct {
        struct {
            struct {
                QString Servidor, Usuario, Senha;
                int Porta = 0;
            } SMTP;
            QString URLImagensCodigoBarras, URLLogotipo;
            struct {
                QString Assunto;
                int FormaEnvio = 0;
                struct {
                    QString Endereco, Nome;
                } EmailFrom;
            } PadroesEmail;
        } PadroesBoletoEmail;
        struct {
            QString CaminhoImagensCodigoBarras, ArquivoLogotipo, LayoutBoleto, HTMLReciboPersonalizado;
            int MargemSuperior = 0;
        } PadroesBoletoImpresso;
    } PadroesBoleto;
    std::vector<DocumentoCobranca> DocumentosCobranca;
    int MascaraNossoNumero = 10;
    // What the outside component keeps in its account file: the bank, the wallet and the
    // beneficiary.
    QString CodigoBanco, Carteira, NomeCedente, CNPJCedente;
    // Prints every document, one boleto each, without preview.
    virtual void ImprimeBoletosSemPreview() = 0;
};

// The stand-in: each document becomes a boleto of the system's layouts for the bank, printed on the
// default printer, or written as a PDF into PastaPDF when it is set (ArquivosGerados names them).
class ComponenteBoletoLocal : public ComponenteBoleto {
public:
    QString PastaPDF;
    QStringList ArquivosGerados;
    void ImprimeBoletosSemPreview() override;
    // The boleto title of a document, as the stand-in lays it out.
    std::unique_ptr<TgbTitulo> Titulo(const DocumentoCobranca& documento) const;
};

// A new component object, as the print routines create one per title.
std::unique_ptr<ComponenteBoletoLocal> NovoComponenteBoleto();

// What the fill reads beside the title's row.
struct DadosComponenteBoleto {
    QVariant CaminhoImagens;            // CAMINHO_IMAGENS_COBREBEMX of the financial parameters
    QString CodigoAgencia, DigitoAgencia;   // the account's agency (Q_AgenciaBoleto)
    QString CalculoMora, CalculoMulta;
    bool DescontoAbatimentoBoleto = false;  // DESCONTO_ABATIMENTO_BOLETO of the sales parameters is 1
    QString InstrucoesCaixa;             // the bank's observation, expanded for the title
    QString HtmlRecibo;                  // the bank's HTML receipt template, empty when none
    QString NossoNumero;                 // generated for the title (bank 104: without its first character)
};

// The account, beneficiary, e-mail and image settings; raises when the image folder is not set.
void ConfiguraComponenteBoleto(ComponenteBoleto& componente, const db::TDataSet& titulo, const DadosComponenteBoleto& dados);
// The title as the component's only document; raises for a blank or zero nosso número.
void AdicionaDocumentoBoleto(ComponenteBoleto& componente, const db::TDataSet& titulo, const DadosComponenteBoleto& dados);

} // namespace boletos
