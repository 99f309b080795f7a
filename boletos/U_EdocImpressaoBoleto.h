#pragma once
// TF_eDocImpressaoBoleto: the engine that turns receivable titles into boletos. No caller shows
// it: a caller fills key list 10 (titles) or 9 (invoices), creates it, sets a few public fields,
// calls one operation and frees it. A run selects the titles, checks them and, one title at a
// time under its lock, has the server give it its nosso número (a title whose boleto went out
// keeps its own), fills a boleto title from the title, its account and its company, writes the
// boleto's PDF and stores it with the title, all in one transaction; it warns when the account's
// range ends and finally merges the run's files into one that is opened or printed.
//
// Files of a run live in a folder of the run's own (readable by this user only), never beside
// the program; their names are made safe from the data they come from.
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "boletos/ComponenteBoleto.h"
#include "boletos/gbCobranca.h"
#include "globals/RotinasConfiguradas.h"
#include "framework/C_Filter.h"
#include "core/TStringList.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "platform/ui/Graphics.h"

namespace boletos {

enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// The instruction block of one boleto: what the cashier lines say, and the title's own
// observation text after its placeholders were replaced (empty when it has none).
struct InstrucoesBoleto {
    QString observacao;            // the observation as configured, before replacement
    QString observacaoSubstituida;
    bool valorAbatimento = false;  // the observation held "<valor abatimento>"
    bool diasProtesto = false;     // ... "<dias protesto>"
};

// The eight stored lines of a boleto (at most 70 characters each): the sentences of the
// observation text when it has one, else the first eight instruction lines. A "." between two
// digits belongs to a number ("1.234,50"), not to the end of a sentence; a last sentence without
// a period is kept.
QStringList LinhasInstrucao(const QString& observacaoSubstituida, const core::TStringList& instrucoes);

// Money as the boletos print it, whatever the workstation's separators: "1234,50", or with
// thousands "1.234,50".
QString TextoValor(double valor, bool milhares);

// The nosso-número range check of an account: warns, through TF_MensagemNossoNumero, when the
// account's range is ending ("está acabando!!", the next number at or within
// QUANTIDADE_RESTA_MSG of the limit, when the account asks for the warning) or used up ("acabou!",
// the next number beyond the limit, always). True only when it is used up. Never raises.
bool VerificaFaixaNossoNumero(const QVariant& codigoBanco, const QVariant& seqNumeroConta);

// What a run needs of the fiscal document manager's window: whether it is on the screen and which
// of its invoice tabs show. The manager builds on this library, so it is the manager that sets the
// hook while its window exists; unset, there is no manager.
struct EstadoGerenciadorDocumentos {
    bool mostrando = false;
    bool abaNFe = false;
    bool abaNFSe = false;
};
extern std::function<EstadoGerenciadorDocumentos()> EstadoGerenciador;

} // namespace boletos

class TF_eDocImpressaoBoleto : public TFilter {
    NORIX_CLASS(TF_eDocImpressaoBoleto, TFilter)
public:
    explicit TF_eDocImpressaoBoleto(core::TComponent* owner);
    ~TF_eDocImpressaoBoleto() override;

    // The boleto of the title in work; a fresh one for every title, so nothing of one title's
    // boleto reaches the next.
    std::unique_ptr<boletos::TgbTitulo> gbBoleto;

    // Set by callers.
    bool ImpressaoBoletoPelaTelaTituloReceber = false;   // failures raise, for the caller to record
    double Empresa = 0;
    int Imprimir = 1;                  // 0: the merged file is opened, else printed
    int Faturamento = 0;               // not 0: no merged print
    // false: the titles' approval situation is not asked (a caller that checked its invoices).
    bool VerificaAprovacao = true;
    double ID_SERASA_PEFIN_ITEM = 0;
    void SetEnviaBoletoApenasSeNaoExistir(int valor) { FEnviaBoletoApenasSeNaoExistir = valor; }
    // The fiscal document manager's colour log, set when the manager starts the run: the
    // notification's configuration problems are written there.
    std::function<void(const QString&, ui::TColor)> LogGerenciador;

    // The title in work.
    QString NumeroBoletoTitulo;
    double Codigo_Banco = 0;
    QVariant Banco_Correspondente, conta_correspondente;
    QVariant banco_NN, sequencial_conta;
    QString Metodo_Faturamento, Calculo_Mora, Calculo_Multa;
    int ObservacaoValorAbatimento = 0;
    int ObservacaoDiasProtesto = 0;
    QString V_DadosAgenciaBoleto, V_PostoAgencia, V_ObservacaoBoleto;
    bool VDivergenciaHomologacao = false;
    // The title query's two texts: the laser text, and the stand-alone invoices' text taken while
    // the fiscal document manager shows its invoices (both described at TextoTitulos).
    QString sql_boleto_laser, sql_boleto_avulso;

    db::TQuery* Q_Impressao_Boleto_Laser;
    db::TQuery* Q_Parametros;
    db::TQuery* Q_ParametrosFinanceiro;
    db::TQuery* Q_DadosCedente;
    db::TQuery* Q_AgenciaBoleto;
    db::TQuery* Q_Observacao_Banco;
    // The duplicatas of the outgoing invoices in key list 8: one band per receivable title with
    // the document twice ("1ª Via", "2ª Via"); the manager previews them.
    db::TQuery* Q_Duplicata;
    rpt::TReport* ppRpDuplicata;
    // Opens the duplicatas of key list 8 and previews them; false (nothing shown) when there is none.
    bool ImprimeDuplicatas();

    bool GerenciarGeracaoBoleto(boletos::TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, core::TDateTime DataBase,
                     const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);

    // What the user looked at before asking for the title's boleto: its newest stored boleto now.
    // The next run, finding a newer one when it comes to the title, takes that one (another station
    // issued it meanwhile) instead of drawing a second; a run remembers the others when it begins.
    void LembraBoletoVisto(double titulo);
    // The title's newest stored boleto written to a file of the run's folder; empty when there is
    // none or it cannot be written.
    QString carregarBoleto(double SequencialTitulo);
    // Opens (Visualizar) or prints the title's newest stored boleto; false when it has none.
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
    // Merges the files, in order, into one and opens or prints it; false when that fails.
    bool ImprimeBoletosGerados(const QStringList& Boletos);
    // The customer's e-mail of the boleto at `Caminho` (empty: the title's newest stored boleto),
    // queued for companies that send boletos by e-mail. False when it could not be queued: no
    // sender or no recipient configured, or the queue refused it.
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);
    // The merged file of the last merge (empty before one).
    QString ArquivoUnido() const { return arquivoUnido_; }
    QString PastaArquivos() const;

    // Fill of gbBoleto from the current row of the title query (the bank's rules, the money,
    // the payer and guarantor) with its instructions; answers the instruction block.
    boletos::InstrucoesBoleto PreencheBoleto(int OpcaoValor);
    // The current title's boleto drawn by the outside boleto component (a fresh object per title):
    // written as a PDF into `pastaPDF`, or printed without preview when it is empty. Answers the
    // PDF's path. Raises what the component's fill refuses (no image folder, a blank nosso número).
    QString ImprimeBoletoComponente(int OpcaoValor, const QString& pastaPDF);
    std::unique_ptr<boletos::ComponenteBoletoLocal> componente;

    // The direct print: the boletos of the invoices in key list 9 drawn and printed (previewed
    // when Imprimir is 0) one by one, each with a new nosso número, nothing stored or sent.
    ui::TSpeedButton* B_ImpressaoLaser;
    void B_ImpressaoLaserClick(core::TObject* Sender);

private:
    static void NovaJanela();
    void criaDuplicata();
    std::vector<rpt::TImage*> logosDuplicata_;
    bool logoCarregado_ = false;
    // A failed check: raised for the receivables screens, else shown and the run ends.
    [[noreturn]] void falha(const QString& mensagem);
    // The server's next number for the title, in a transaction of its own (the direct print's).
    void geraNossoNumero(double titulo);
    // Inside the title's transaction: its number kept when a boleto of it went out (stored,
    // registered or posted), else the next one taken.
    void tomaNossoNumero(double titulo);
    // The title locked until the transaction ends; one another station holds is refused by name.
    void travaTitulo(double titulo);
    double ultimoBoletoArmazenado(double titulo);   // its key, 0 when none
    bool outraEstacaoEmitiu(double titulo);
    QHash<double, double> boletoVisto_;
    // The title query's text for a run: the stand-alone invoices' text when the manager's window
    // exists (and, for `mostrando`, is on the screen) with one of the given tabs visible.
    QString textoTitulos(bool mostrando, bool nfse) const;
    // The checks of a run's first title (a title authorised outside needs no bank or account),
    // then the run's parameters from its company.
    void verificaPrimeiroTitulo(bool autorizado);
    // The current title registered at the registration service; the path of its PDF, empty when
    // it was refused (reported) or not rendered.
    QString registraNoServico(double titulo, const QString& Origem, const QString& Justificativa);
    boletos::InstrucoesBoleto preencheInstrucoes(int OpcaoValor);
    QString substituiVariaveis(QString texto, int flagVariaveis, int OpcaoValor, bool& abatimento, bool& protesto);
    void armazenaBoleto(const QString& caminho, const QString& origem, const core::TStringList& mensagem,
                        const QString& localPagamento, const QStringList& linhas, const QString& linhaDigitavel,
                        const QString& justificativa, double valor, double titulo);
    bool possuiBoletoArmazenado(double titulo);
    QVariant campo(const QString& nome) const;
    QString texto(const QString& nome) const;
    double numero(const QString& nome) const;

    int FEnviaBoletoApenasSeNaoExistir = 0;
    bool impressaoDireta_ = false;   // the fill of the direct print, which differs in a few rules
    std::unique_ptr<QTemporaryDir> pasta_;
    QString arquivoUnido_;
};
