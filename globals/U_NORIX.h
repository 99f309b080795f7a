#pragma once
// U_NORIX: the global routines that ask the database one small question each, on the shared
// connection "Data_Base"; the key lists and optional blocks of the system's SQL; the read-only
// looks of whole panels; the boleto homologation checks and the text scrambler.
//
// Variants are QVariants: an invalid QVariant is null, dates are core::TDateTime.
//
// Some routines splice a table, column, sequence or condition text into their SQL. Those texts
// come from the calling code, never from what a user typed; the routines check that the names are
// plain (qualified) identifiers and refuse anything else with core::Exception.
#include "core/TComponent.h"
#include "core/TDateTime.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db { class TDatabase; class TDataSet; class TParams; class TQuery; }
namespace ui { class TControl; class TWinControl; class TDBEdit; class TcxGrid; class DataGridView; }

namespace U_NORIX {

// --- session and configuration

QString UsuarioBanco();
int CodigoUsuarioBanco();
QVariant EmpresaAtual();                      // the session's company; null when none is set
QString NomeEmpresa(double empresa);          // "<Todas>" for 0 or less, upper case, empty when unknown
std::optional<QImage> LogotipoEmpresa();      // the current company's logo; never raises
QString RamoAtividadeEmpresa(double empresa);
QString NomeBancoDados();
QVariant LeConfiguracao(const QString& coluna);     // null when NORIX.CONFIG_NORIX has no row
core::TDateTime DataHoraServidor();                 // the server's SYSDATE
// "Sequence X não existe!" on any failure; on `conexao` when given (a second connection).
double ProximaSequencia(const QString& sequencia, db::TDatabase* conexao = nullptr);
// The same for a sequence taken many times in one task: its statement is prepared once.
class SequenciaPreparada {
public:
    explicit SequenciaPreparada(const QString& sequencia, db::TDatabase* conexao = nullptr);
    ~SequenciaPreparada();
    double Proxima();

private:
    QString naoExiste_;
    core::Owned<db::TQuery> consulta_;
};
// The session's user and the server's date and time for a window that reads them at each of its
// searches: their statements are prepared once, and each reading still runs its statement.
class LeiturasDaSessao {
public:
    LeiturasDaSessao();
    ~LeiturasDaSessao();
    QString Usuario();            // as UsuarioBanco()
    core::TDateTime DataHora();   // as DataHoraServidor()

private:
    core::Owned<db::TQuery> usuario_, dataHora_;
};
// The prologue of a connection that logged in by itself: the application role (its password the
// installation setting NORIX_ROLE_PASSWORD) and the session's language settings. The company is
// the caller's to set.
void AtivaPapelSessao(db::TDatabase& conexao);
QString TraduzMensagemErro(const QString& mensagem);
// The name of a database link the installation configures (setting NORIX_DBLINK_<LINK>), upper
// case; empty for anything else: a text that is no plain identifier never reaches a statement.
QString LinkConfigurado(const QString& nome);

// --- generic lookups

// The first column of the first row of "SELECT coluna FROM tabela WHERE colunaChave = :1", the key
// bound as text; null when there is no row. `condicao` is SQL the caller writes (joined with AND):
// it must never carry text a user typed; bind values through the key instead.
QVariant BuscaValorCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                         const QString& condicao, const QVariant& valorChave);
// The listed columns of the first row, one input-output parameter per column holding its value as
// text; nullptr when there is no row. The key is bound with its own type.
std::unique_ptr<db::TParams> BuscaRegistroCampos(const QString& tabela, const QString& colunas,
                                                 const QString& colunaChave, const QString& condicao,
                                                 const QVariant& valorChave);
// An open query on "Data_Base" that the caller owns.
core::Owned<db::TQuery> AbreQuery(const QString& sql);
void FechaQueriesForm(core::TComponent& janela);
bool DataSetAlterado(db::TDataSet* dataSet);

// --- audit and permissions

// Set once a list window has been created; the audit log is written only from then on.
void SetLogAuditoria(bool ativo);
void GravaLogAuditoria(const QString& observacao, const QString& acao, const QString& nomeJanela);
bool PermiteAcao(const QString& acao, const QString& nomeJanela);

// --- business lookups

int EntidadeAtiva(double idEntidade);
double LayoutExportacaoAtivo(double idLayoutExp);   // called by matplug only
// `tiposNatureza` is a list of quoted literals written by the caller ("'DE','FE'").
QVariant OperacaoStDief(const QString& tiposNatureza, double codigoNatureza, double valorImposto);
bool CategoriaPedidoAtiva(double categoria);
void VerificaPermissaoManifestoCTe();
bool RecursoApiConfigurado(const QString& nomeApi, const QString& nomeRecurso);
QString RegiaoCliente(double codigoCliente);
int LiberaVencimentoPagar(const QString& numeroTitulo, const QString& usuarioLiberado, double empresa,
                          double fornecedor, core::TDateTime vencimento);
QString FormataNumeroTituloReceber(const QString& numeroTitulo, const QString& separador,
                                   const QString& formato, double parcela, double empresa);
bool CstTributacaoMonofasica(const QString& codigoSituacaoTributaria);
int ProdutoTributacaoMonofasica(const QString& tipo, double sequencialProduto);
QString UnidadeTributavel(double sequencialProduto);
int SomaIpiBaseCalculoIcms(const QString& codigoProduto, double codigoCliente, double categoriaPedido);

// --- transactions of second connections

struct TTransDesc {
    int TransactionID = 0;
    int GlobalID = 0;
    int IsolationLevel = 0;
};
void IniciaTransacao(db::TDatabase& conexao, const TTransDesc& descritor);
void ConfirmaTransacao(db::TDatabase& conexao);
void DesfazTransacao(db::TDatabase& conexao, const TTransDesc& descritor);

// --- key lists (NORIX.CLAUSULA_IN, private to each session) and SQL text rewriting

void LimpaClausulaIn(int chave);
// Numbers go to NUMERO, dates to DATA, text to CARACTER; other kinds raise "Tipo de dado inválido!".
void InsereClausulaIn(int chave, const QVariant& valor);
// Switches the named blocks "/*NOME(I)*/ ... /*NOME(F)*/" on, or off into "/*NOME(R) ... NOME(R)*/"
// with their colons doubled, so that their parameters leave the query.
void AtivaBlocosSQL(db::TQuery& query, const QStringList& nomes, bool ativa);
QString SubstituiTudo(const QString& texto, const QString& antigo, const QString& novo);
void SubstituiTextoSQL(db::TQuery& query, const QString& antigo, const QString& novo);
// The text with `antigo` replaced by `novo` on the lines that hold `marca` only (a quick search's
// operator on the lines of its block).
QString SubstituiNasLinhasCom(QString texto, const QString& marca, const QString& antigo, const QString& novo);
QString JuntaLinhas(const QString& texto);

// The latest rewrites of statement texts, each kept with the text it was made from and the kind of
// rewrite (`como`): a window's searches meet the same few texts again, and the text a query holds
// is mostly the very one a rewrite gave it, so it is found without reading it through.
class ReescritasRecentes {
public:
    explicit ReescritasRecentes(std::size_t guardadas) : guardadas_(guardadas) {}
    // `faz(texto)`, made once for each text and kind of rewrite kept.
    QString Reescreve(const QString& texto, const QString& como, const std::function<QString(QString)>& faz);

private:
    struct Reescrita {
        QString de, como, para;
    };
    std::size_t guardadas_;
    std::vector<Reescrita> feitas_;   // the latest first
};

// --- control states

void HabilitaControles(ui::TWinControl& container, bool habilita);
void ProtegeControles(ui::TWinControl& container, int flag);
void ProtegeControle(ui::TControl& controle, int flag);
void ProtegeControle(ui::TControl& controle, bool editavel);
void AjustaCampoDiferimento(const QString& codigoSituacaoTributaria, ui::TDBEdit& edit, int diferimento = -1);

// --- boletos and the text scrambler

bool BoletoHomologado(const QString& conta, bool exibeMensagem, double especieCobranca,
                      double sequencialContaCorrente);
bool PodeImprimirBoleto(double sequencialTituloReceber);
bool PodeImprimirBoletosNota(double sequencialNotaSaida);
// Mode "E" scrambles, "D" unscrambles, anything else gives empty text. The key is `prefixo`
// followed by the installation setting NORIX_CHAVE_CODIFICACAO, which must be the same wherever
// the scrambled data is read.
QString CodificaTexto(const QString& modo, const QString& texto, const QString& prefixo);

// --- files of the workstation

// The save dialog of a grid export ("Exportar dados do grid", .xlsx by default); asks before it
// replaces a file. Empty when the user gave up.
QString SelecionaArquivoExcel();
// Exports what the grid shows (groups expanded, every row) to the file the user chooses.
void ExportaGridExcel(ui::TcxGrid* grid);
void ExportaGridExcel(ui::DataGridView* grid);
// Merges the PDF files, pages in list order, into the user's temporary folder + `saida`;
// answers the output's full path. A failure raises.
QString UneArquivosPDF(const QStringList& arquivos, const QString& saida);
// Hands an existing file to the desktop's program for its kind, or to its print service. False
// for a missing file, and when the desktop could not take it: the user is then told where the file
// is (`aviso` first, the caller's words, or the routine's own), a file of the temporary folder
// being copied to PastaArquivosGuardados so that it lasts.
bool AbreArquivo(const QString& caminho, const QString& aviso = QString());
bool ImprimeArquivo(const QString& caminho, const QString& impressora = QString(), int copias = 1);
// Where files the desktop could not open are kept: the setting NORIX_PASTA_ARQUIVOS, else the
// user's documents folder.
QString PastaArquivosGuardados();
// Elevated runs and the registration of outside libraries do not exist on this system: the
// routines check their arguments and refuse with their message.
bool ExecutaComoAdministrador(const QString& programa, const QString& parametros);
void RegistraDLL(const QString& dll, bool registra, int exibeMensagem);
void InstalaComponentePDF(int exibeMensagem);
bool DLLCarregavel(const QString& dll);
QString PastaSistema();
QString PastaEspecial(int pasta);
QString PastaDadosComuns();
QString LocalizaRegsvr32();
// The workstation's name in upper case (at most 15 characters).
QString NomeComputadorCliente();
QString NomeModulo();
// A name built from data made safe as a file name (no folders, no characters a file system refuses).
QString NomeArquivoSeguro(const QString& nome);

// Special folders of PastaEspecial.
enum : int { CSIDL_APPDATA = 0x1a, CSIDL_COMMON_APPDATA = 0x23, CSIDL_PERSONAL = 0x05, CSIDL_DESKTOP = 0x00 };

} // namespace U_NORIX
