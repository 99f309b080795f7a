/*
 * Replaces a set of receivable titles with new ones of the same total value. The origin titles are
 * rows of the settlement window's work query; the new ones are cached rows of Q_Titulo_Destino,
 * edited in a detail form bound to the same data source. The gap between the two totals is
 * suggested as the value of a new title, and confirming requires the totals to match. It then
 * records one conversion, settles the origins, writes the new titles and ties both sides to that
 * conversion. A refusal or abandoning deletes the new titles.
 */
#include "receivables/U_Recebimento_Titulo_Conversao.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_RRelatorioNotaPromissoria.h"
#include "receivables/U_Recebimento_Titulo.h"

namespace {

// The one list of stored columns: TextoDestino selects them, and the insert and update statements
// of Upd_Titulo_Destino are built from them, so a column added here enters the three at once. The
// statements bind parameters by these names, so each must also be a field of Q_Titulo_Destino.
const char* const ColunasDestino[] = {
    "SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPENHO", "CODIGO_CLIENTE", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL",
    "DATA_VENCIMENTO", "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM", "CODIGO_REPRESENTANTE", "CODIGO_EMPRESA", "NUMERO_TITULO_BANCO", "ABATIMENTO",
    "DESPESAS", "CODIGO_EMPRESA_ORIGEM", "CODIGO_INDICE", "CODIGO_BANCO", "JUROS", "JUROS_BANCO", "JUROS_CHEQUE",
    "JUROS_DINHEIRO", "OBSERVACAO", "SITUACAO", "CODIGO_EMPRESA_LOCAL", "ID_ESPECIE_COBRANCA", "MANUAL", "SITUACAO_APROVACAO"};

// Builds the query behind the new titles: the columns of ColunasDestino plus names brought in by
// joins, which are shown but aren't in the write statements. Keys come from a sequence, so the key
// -1 selects no title and the query opens empty, giving just the fields for the rows inserted
// here.
QString TextoDestino()
{
    QStringList colunas;
    for (const char* c : ColunasDestino)
        colunas << QStringLiteral("T.") + QLatin1String(c);
    return QStringLiteral("SELECT /*PRG# 8003*/ ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(R"(,
       E.CODIGO_ESPECIE, SUBSTR(NVL(NORIX_FIN.DESCRICAO_REPRESENTANTE(T.CODIGO_REPRESENTANTE), '0'), 1, 40) RAZAO_SOCIAL_REPRESENTANTE,
       G.DESCRICAO DESCRICAO_EMPENHO, EO.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,
       I.DESCRICAO DESCRICAO_INDICE, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA
  FROM NORIX_FIN.TITULO_RECEBER T
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN NORIX_GER.EMPENHO G ON G.CODIGO_EMPENHO = T.CODIGO_EMPENHO
  LEFT JOIN NORIX_FIS.EMPRESA EO ON EO.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
 WHERE T.SEQUENCIAL_TITULO_RECEBER = -1)");
}

// Gives the SQL expression that writes a column. The four date columns are truncated so that they
// are stored without a time of day: DATA_EMISSAO becomes TRUNC(:DATA_EMISSAO), while VALOR becomes
// plain :VALOR.
QString Valor(const QString& coluna)
{
    static const QStringList datas = {QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_VENCIMENTO_ORIGINAL"),
                                      QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("DATA_DESCONTO")};
    return datas.contains(coluna) ? QStringLiteral("TRUNC(:%1)").arg(coluna) : QLatin1Char(':') + coluna;
}

// Runs a statement in a query that is freed on return. Values are bound by position, so their
// order in the list must follow the order of the statement's parameters; the names aren't
// compared.
void Executa(const QString& sql, const QVariantList& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Executa"), sql));
    for (int i = 0; i < valores.size(); ++i)
        q->Params().Items(i)->SetValue(valores[i]);
    q->ExecSQL();
}

// Returns the first column of the first row, or an invalid QVariant when no row comes back.
// Callers that need a number use toInt, which turns an invalid or null value into 0, so no row and
// a count of 0 read alike.
QVariant Valor1(const QString& sql, const QVariantList& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Valor"), sql));
    for (int i = 0; i < valores.size(); ++i)
        q->Params().Items(i)->SetValue(valores[i]);
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

// Lists only the companies for which PERMISSAO_EMPRESA returns 1. Both company fields of the
// detail form use it and take the second column, the code.
const QString EmpresasDoUsuario = QStringLiteral(
    "SELECT RAZAO_SOCIAL \"Empresa\", CODIGO_EMPRESA \"Código\" FROM NORIX_FIS.EMPRESA "
    "WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 AND UPPER(RAZAO_SOCIAL) LIKE :WordSearch ORDER BY RAZAO_SOCIAL");

// The revenue accounts a title may take: of a group of revenues or non-operating income; with the
// unified chart of accounts, only leaf accounts of the title's company or of its branches.
const QString ContasReceita = QStringLiteral(R"(SELECT /*PRG# 8004*/ G.DESCRICAO "Descrição", G.CODIGO_EMPENHO "Código"
  FROM NORIX_GER.EMPENHO G JOIN NORIX_GER.GRUPO_EMPENHO R ON R.CODIGO_GRUPO_EMPENHO = G.CODIGO_GRUPO_EMPENHO
 WHERE R.TIPO IN ('R', 'I') AND UPPER(G.DESCRICAO) LIKE :WordSearch)");
// Continues the WHERE clause of ContasReceita, hence the leading AND, and is added only when
// plano_contas_unificado is 1. The search handler fills :EMPRESA from the title's CODIGO_EMPRESA.
const QString ContasDaEmpresa = QStringLiteral(R"(
   AND G.CODIGO_EMPENHO IN (SELECT CC.CONTA FROM NORIX_FIS.CONTA_CONTABIL CC
                             WHERE (CC.CODIGO_EMPRESA = :EMPRESA
                                    OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                              WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))
                               AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0))");

} // namespace

// ---- the destination title ------------------------------------------------------------------

TF_Recebimento_Titulo_Conversao_Detalhe::TF_Recebimento_Titulo_Conversao_Detalhe(core::TComponent* owner,
                                                                                 db::TDataSource* destino)
    : TF_DetailGrid2(owner), destino_(destino)
{
    // The controls are bound to the data source passed in, so the form edits whichever new title
    // the conversion window's query stands on.
    SetName(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Recebimento"));
    SetClientWidth(640);
    SetClientHeight(420);
    // Captions hold accented letters and are decoded as UTF-8; component and field names are plain
    // ASCII, for which Latin-1 is enough.
    const auto edit = [&](const char* nome, const char* campo, const char* legenda, int x, int y, int largura) {
        return CriaCampoRotulado<ui::TDBEdit>(this, this, QLatin1String(nome), QString::fromUtf8(legenda), destino,
                                              QLatin1String(campo), x, y, largura);
    };
    const auto data = [&](const char* nome, const char* campo, const char* legenda, int x, int y) {
        return CriaCampoRotulado<ui::TDBDateEdit>(this, this, QLatin1String(nome), QString::fromUtf8(legenda), destino,
                                                  QLatin1String(campo), x, y, 100);
    };
    DBEdit_Numero = edit("DBEdit_Numero", "NUMERO_TITULO", "Número", 8, 62, 120);
    DBEdit_Cliente = edit("DBEdit_Cliente", "CODIGO_CLIENTE", "Cliente", 140, 62, 70);
    DBEdit_Cliente->SetReadOnly(true);
    Lb_Cliente = CriaLabel(this, this, QStringLiteral("Lb_NomeCliente"), QString(), 216, 66);
    DBEdit_Local = edit("DBEdit_Local", "CODIGO_EMPRESA_LOCAL", "Local", 8, 104, 60);
    b_Local = CriaBotaoPesquisa(this, this, QStringLiteral("b_Local"), 70, 104);
    DBEdit_Empresa = edit("DBEdit_Empresa", "CODIGO_EMPRESA", "Empresa", 140, 104, 60);
    b_empresa = CriaBotaoPesquisa(this, this, QStringLiteral("b_empresa"), 202, 104);
    Lb_Empresa = CriaLabel(this, this, QStringLiteral("Lb_NomeEmpresa"), QString(), 228, 108);
    DBEdit_Chave = edit("DBEdit_Chave", "SEQUENCIAL_TITULO_RECEBER", "Chave", 460, 104, 90);
    DBEdit_Chave->SetReadOnly(true);
    DBEdit_Empenho = edit("DBEdit_Empenho", "CODIGO_EMPENHO", "Empenho", 8, 146, 90);
    // The label is found by the name it got with its field, \"Lb_\" plus the edit's name. FormShow
    // changes its caption, so renaming DBEdit_Empenho means changing this string too.
    Lb_Empenho = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_DBEdit_Empenho")));
    b_empenho = CriaBotaoPesquisa(this, this, QStringLiteral("b_empenho"), 100, 146);
    CriaDBEdit(this, this, QStringLiteral("DBEdit_NomeEmpenho"), destino, QStringLiteral("DESCRICAO_EMPENHO"), 126, 146, 200)
        ->SetReadOnly(true);
    DBEdit_Especie = edit("DBEdit_Especie", "CODIGO_ESPECIE", "Espécie", 340, 146, 60);
    B_Especie = CriaBotaoPesquisa(this, this, QStringLiteral("B_Especie"), 402, 146);
    CriaDBEdit(this, this, QStringLiteral("DBEdit_NomeEspecie"), destino, QStringLiteral("DESCRICAO_ESPECIE_TITULO"), 428, 146, 200)
        ->SetReadOnly(true);
    DBEdit_Representante = edit("DBEdit_Representante", "CODIGO_REPRESENTANTE", "Agente", 8, 188, 70);
    b_representante = CriaBotaoPesquisa(this, this, QStringLiteral("b_representante"), 80, 188);
    CriaDBEdit(this, this, QStringLiteral("DBEdit_NomeRepresentante"), destino, QStringLiteral("RAZAO_SOCIAL_REPRESENTANTE"), 106, 188,
               200)->SetReadOnly(true);
    DBEdit_EspecieCobranca = edit("DBEdit_EspecieCobranca", "ID_ESPECIE_COBRANCA", "Espécie Cobrança", 340, 188, 60);
    b_Especie_Cobranca = CriaBotaoPesquisa(this, this, QStringLiteral("b_Especie_Cobranca"), 402, 188);
    CriaDBEdit(this, this, QStringLiteral("DBEdit_NomeEspecieCobranca"), destino, QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"), 428,
               188, 200)->SetReadOnly(true);
    DBEdit_Banco = edit("DBEdit_Banco", "CODIGO_BANCO", "Banco", 8, 230, 60);
    b_banco = CriaBotaoPesquisa(this, this, QStringLiteral("b_banco"), 70, 230);
    Lb_Banco = CriaLabel(this, this, QStringLiteral("Lb_NomeBanco"), QString(), 96, 234);
    DBEdit_Indice = edit("DBEdit_Indice", "CODIGO_INDICE", "Moeda", 340, 230, 60);
    b_indice = CriaBotaoPesquisa(this, this, QStringLiteral("b_indice"), 402, 230);
    CriaDBEdit(this, this, QStringLiteral("DBEdit_NomeIndice"), destino, QStringLiteral("DESCRICAO_INDICE"), 428, 230, 200)
        ->SetReadOnly(true);
    DBDate_Emissao = data("DBDate_Emissao", "DATA_EMISSAO", "Emissão", 8, 272);
    DBDate_VencimentoOriginal = data("DBDate_VencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", "Vencimento Original", 120, 272);
    DBDate_Vencimento = data("DBDate_Vencimento", "DATA_VENCIMENTO", "Vencimento", 232, 272);
    DBEdit_Valor = edit("DBEdit_Valor", "VALOR", "Valor", 344, 272, 100);
    DBEdit_Despesas = edit("DBEdit_Despesas", "DESPESAS", "Despesas", 456, 272, 80);
    DBEdit_Multa = edit("DBEdit_Multa", "MULTA", "Multa", 8, 314, 80);
    DBEdit_Mora = edit("DBEdit_Mora", "MORA_DIARIA", "Mora Diária", 100, 314, 80);
    DBEdit_Desconto = edit("DBEdit_Desconto", "DESCONTO", "Desconto", 192, 314, 80);
    DBDate_Desconto = data("DBDate_Desconto", "DATA_DESCONTO", "%  até", 284, 314);
    DBEdit_NumeroBanco = edit("DBEdit_NumeroBanco", "NUMERO_TITULO_BANCO", "Nº Título Banco", 396, 314, 140);
    DBMemo_Observacao = CriaCampoRotulado<ui::TDBMemo>(this, this, QStringLiteral("DBMemo_Observacao"), QStringLiteral("Observação"),
                                                       destino, QStringLiteral("OBSERVACAO"), 8, 356, 620);
    DBMemo_Observacao->SetMaxLength(1024);

    // Each search puts its choice into the field and runs the field's own exit.
    struct Pesquisa {
        ui::TSpeedButton* botao;
        ui::TDBEdit* campo;
        // A function and not a fixed text, because the account search depends on
        // plano_contas_unificado, which is read only when the form is shown, after this
        // constructor has run.
        std::function<QString()> sql;
        // Position of the returned column, counted from 1: 2 where the query selects the name
        // first, 1 for the collection kind, whose code comes first.
        int resultado;
        // False for the kind and currency searches, whose queries have no :WordSearch parameter.
        bool palavra;
    };
    const auto pesquisa = [this](Pesquisa p) {
        // The search's data is captured by value, since the handler runs long after this lambda's
        // argument is gone.
        p.botao->OnClick = [this, p](core::TObject*) {
            db::TQuery* busca = F_PesquisaGlobal->Query;
            busca->Close();
            busca->SQL.SetText(p.sql());
            // Only the account query under the unified chart has :EMPRESA; for the others
            // FindParam finds nothing and the step is skipped.
            if (busca->Params().FindParam(QStringLiteral("EMPRESA")))
                busca->ParamByName(QStringLiteral("EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
            F_PesquisaGlobal->ResultField = p.resultado;
            F_PesquisaGlobal->WordSearch = p.palavra;
            const QVariant valor = F_PesquisaGlobal->Open();
            if (!valor.isValid() || valor.isNull())
                return;
            // A search may be started while the row is only being browsed, and a field can't be
            // set until the row is in edit.
            if (!Editando())
                MainTable->Edit();
            Campo(p.campo->DataField().toLatin1().constData())->SetValue(valor);
            // The handler is looked up at the click, so it is found although the exit handlers are
            // assigned further down. Setting a value in code doesn't leave the field, so without
            // this call the new code would stand beside the old description.
            if (p.campo->OnExit)
                p.campo->OnExit(p.campo);
        };
        p.campo->OnKeyDown = ui::ClickOnF3(p.botao, true);
    };
    // Wraps a fixed query text in the function that Pesquisa expects.
    const auto texto = [](const QString& s) { return [s] { return s; }; };
    pesquisa({b_Local, DBEdit_Local, texto(EmpresasDoUsuario), 2, true});
    pesquisa({b_empresa, DBEdit_Empresa, texto(EmpresasDoUsuario), 2, true});
    pesquisa({B_Especie, DBEdit_Especie,
              texto(QStringLiteral("SELECT /*PRG# 8004*/ DESCRICAO \"Descrição\", CODIGO_ESPECIE \"Código\" FROM NORIX_FIN.ESPECIE_TITULO "
                                   "ORDER BY DESCRICAO")),
              2, false});
    pesquisa({b_representante, DBEdit_Representante,
              texto(QStringLiteral("SELECT /*PRG# 8004*/ RAZAO_SOCIAL \"Razão Social\", CODIGO_REPRESENTANTE \"Código\" FROM "
                                   "NORIX_FIN.REPRESENTANTE WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch")),
              2, true});
    pesquisa({b_empenho, DBEdit_Empenho,
              [this] {
                  return ContasReceita + (plano_contas_unificado == 1 ? ContasDaEmpresa : QString())
                         + QStringLiteral("\n ORDER BY G.CODIGO_EMPENHO");
              },
              2, true});
    pesquisa({b_Especie_Cobranca, DBEdit_EspecieCobranca,
              texto(QStringLiteral("SELECT /*PRG# 8004*/ ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" FROM "
                                   "NORIX_FIN.ESPECIE_COBRANCA WHERE UPPER(DESCRICAO) LIKE :WordSearch")),
              1, true});
    pesquisa({b_banco, DBEdit_Banco,
              texto(QStringLiteral("SELECT /*PRG# 8004*/ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM NORIX_FIN.BANCO "
                                   "WHERE UPPER(NOME) LIKE :WordSearch")),
              2, true});
    pesquisa({b_indice, DBEdit_Indice,
              texto(QStringLiteral("SELECT /*PRG# 8004*/ DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" FROM NORIX_FIN.INDICE")), 2,
              false});

    // Leaving a code shows what it names.
    const auto descreve = [this](ui::TDBEdit* e, const char* destinoCampo, const char* tabela, const char* coluna, const char* chave,
                                 bool soEditando) {
        // The field, table and column names are captured as bare pointers, which holds because the
        // calls below pass string literals. A name built at run time would have to be copied.
        e->OnExit = [=, this](core::TObject*) {
            // With soEditando the handler does nothing in browse state, where the description
            // couldn't be written to the row.
            if (soEditando && !Editando())
                return;
            const QVariant codigo = e->Field() ? e->Field()->Value() : QVariant();
            // With no code there is nothing to look up, so the handler ends before the description
            // is touched.
            if (!codigo.isValid() || codigo.isNull() || codigo.toString().isEmpty())
                return;
            Campo(destinoCampo)->SetValue(U_NORIX::BuscaValorCampo(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave),
                                                                   QString(), codigo));
        };
    };
    descreve(DBEdit_Local, "RAZAO_SOCIAL_EMPRESA_ORIGEM", "NORIX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", true);
    descreve(DBEdit_Especie, "DESCRICAO_ESPECIE_TITULO", "NORIX_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", true);
    descreve(DBEdit_Representante, "RAZAO_SOCIAL_REPRESENTANTE", "NORIX_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE",
             true);
    descreve(DBEdit_Empenho, "DESCRICAO_EMPENHO", "NORIX_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", true);
    descreve(DBEdit_EspecieCobranca, "DESCRICAO_ESPECIE_COBRANCA", "NORIX_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA",
             false);
    // The names of the company and the bank are labels and not fields of the row, so leaving
    // either code redraws both through MostraDescricoes.
    DBEdit_Empresa->OnExit = [this](core::TObject*) { MostraDescricoes(); };
    DBEdit_Banco->OnExit = [this](core::TObject*) { MostraDescricoes(); };
    // The description is written only while editing, but the currency's mask is applied in browse
    // state too. A currency without a mask leaves the present formats of the three amounts as they
    // are.
    DBEdit_Indice->OnExit = [this](core::TObject*) {
        const QVariant indice = Campo("CODIGO_INDICE")->Value();
        if (Editando())
            Campo("DESCRICAO_INDICE")->SetValue(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                                                         QStringLiteral("CODIGO_INDICE"), QString(), indice));
        const QString mascara = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.INDICE"), QStringLiteral("MASCARA"),
                                                         QStringLiteral("CODIGO_INDICE"), QString(), indice)
                                    .toString();
        if (!mascara.isEmpty())
            for (const char* c : {"VALOR", "MULTA", "DESPESAS"})
                Campo(c)->DisplayFormat = mascara;
    };
    // For a new title the due date starts equal to the original one. It is then disabled and focus
    // jumps to the currency; FormShow enables it again, so it can be changed when the title is
    // reopened. An existing title keeps its own due date.
    DBDate_VencimentoOriginal->OnExit = [this](core::TObject*) {
        if (MainTable->State() != db::dsInsert)
            return;
        Campo("DATA_VENCIMENTO")->SetValue(Campo("DATA_VENCIMENTO_ORIGINAL")->Value());
        DBDate_Vencimento->SetEnabled(false);
        DBEdit_Indice->SetFocus();
    };
    // The discount's date is disabled further down when there is no discount, so entering the
    // discount makes it reachable again.
    DBEdit_Desconto->OnEnter = [this](core::TObject*) { DBDate_Desconto->SetEnabled(true); };
    // A date without a discount is pointless: with DESCONTO at 0 the date is cleared and focus
    // goes on to the expenses. Focus moves before the control is disabled, so that it isn't
    // disabled while it holds the focus.
    DBDate_Desconto->OnEnter = [this](core::TObject*) {
        if (Campo("DESCONTO")->AsFloat() != 0)
            return;
        Campo("DATA_DESCONTO")->Clear();
        DBEdit_Despesas->SetFocus();
        DBDate_Desconto->SetEnabled(false);
    };
    OnShow = ui::Method(this, &TF_Recebimento_Titulo_Conversao_Detalhe::FormShow);
}

// True while the row can be written. MainTable is tested first, as it may still be null when a
// handler asks.
bool TF_Recebimento_Titulo_Conversao_Detalhe::Editando() const
{
    return MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

// Takes the field from the data set behind the bound source, so it stays in step with what the
// controls show.
db::TField* TF_Recebimento_Titulo_Conversao_Detalhe::Campo(const char* nome) const
{
    return destino_->DataSet()->FieldByName(QLatin1String(nome));
}

// Refreshes the two labels that no field of the row feeds. It writes nothing to the row, so it can
// run in browse state. A null bank code clears the label without a lookup.
void TF_Recebimento_Titulo_Conversao_Detalhe::MostraDescricoes()
{
    Lb_Empresa->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                                    QStringLiteral("CODIGO_EMPRESA"), QString(), Campo("CODIGO_EMPRESA")->Value())
                               .toString());
    const QVariant banco = Campo("CODIGO_BANCO")->Value();
    Lb_Banco->SetCaption(banco.isNull() ? QString()
                                        : U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"),
                                                                   QStringLiteral("CODIGO_BANCO"), QString(), banco)
                                              .toString());
}

// Prepares the labels for the current title after the base has done its own showing, then puts the
// focus on the first company code.
void TF_Recebimento_Titulo_Conversao_Detalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    Lb_Cliente->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                    QStringLiteral("CODIGO_CLIENTE"), QString(), Campo("CODIGO_CLIENTE")->Value())
                               .toString());
    // Read before the searches can be used. The account search and the check in
    // Q_Titulo_DestinoBeforePost both go by this value; any nonzero value changes the caption, but
    // only 1 brings in the company's accounts.
    plano_contas_unificado = U_NORIX::LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    Lb_Empenho->SetCaption(plano_contas_unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    MostraDescricoes();
    // Undoes the disabling left by the exit of the original due date in an earlier insertion.
    DBDate_Vencimento->SetEnabled(true);
    DBEdit_Local->SetFocus();
}

// ---- the conversion -------------------------------------------------------------------------

TF_Recebimento_Titulo_Conversao::TF_Recebimento_Titulo_Conversao(core::TComponent* owner, TF_Recebimento_Titulo& recebimento)
    : TFilter(owner), recebimento_(recebimento)
{
    // The order below follows the dependencies: the query gets its update statements, the data
    // source gets the query, and the detail form and second grid get the data source.
    SetName(QStringLiteral("F_Recebimento_Titulo_Conversao"));
    SetCaption(QStringLiteral("Detalhes Recebimento"));
    // Takes the buttons off the title bar, which leaves the form's own buttons as the visible way
    // out. Abandoning has to go through B_CancelaClick, which deletes the new titles.
    SetBorderIcons({});
    SetClientWidth(640);
    SetClientHeight(470);
    OnShow = ui::Method(this, &TF_Recebimento_Titulo_Conversao::FormShow);

    // Sums the work table itself and not the rows held by the grid, so an origin that was removed
    // still counts until its deletion has been applied. NVL turns the null sum of an empty table
    // into 0.
    Q_Total = CriaQuery(this, QStringLiteral("Q_Total"),
                        QStringLiteral("SELECT /*PRG# 8003*/ NVL(SUM(VALOR_BRUTO), 0) VALOR FROM WORK_RECEBIMENTO"));
    // TotalOrigem shows this field's DisplayText, so the format has to be set each time the query
    // is opened.
    Q_Total->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral(",0.00"); };
    Q_Titulo_Destino = CriaQuery(this, QStringLiteral("Q_Titulo_Destino"), TextoDestino());
    // Changes to the new titles stay in memory until ApplyUpdates sends them through the
    // statements below.
    Q_Titulo_Destino->CachedUpdates = true;
    Upd_Titulo_Destino = new db::TUpdateSQL(this);
    Upd_Titulo_Destino->SetName(QStringLiteral("Upd_Titulo_Destino"));
    {
        QStringList nomes, valores, atribuicoes;
        // Fills the three lists side by side, so that the nth column and the nth value of the
        // INSERT belong together.
        for (const char* c : ColunasDestino) {
            const QString nome = QLatin1String(c);
            nomes << nome;
            valores << Valor(nome);
            atribuicoes << nome + QStringLiteral(" = ") + Valor(nome);
        }
        // A new title is the user's, made now.
        Upd_Titulo_Destino->InsertSQL.SetText(QStringLiteral("INSERT INTO NORIX_FIN.TITULO_RECEBER (") + nomes.join(QStringLiteral(", "))
                                              + QStringLiteral(", USUARIO_CRIACAO, DATA_CRIACAO)\nVALUES (")
                                              + valores.join(QStringLiteral(", ")) + QStringLiteral(", TRIM(USER), SYSDATE)"));
        // The OLD_ parameter is the key the row had before the change, so the statement finds its
        // title whatever the key field holds now.
        Upd_Titulo_Destino->ModifySQL.SetText(QStringLiteral("UPDATE NORIX_FIN.TITULO_RECEBER SET ") + atribuicoes.join(QStringLiteral(", "))
                                              + QStringLiteral(" WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER"));
        Upd_Titulo_Destino->DeleteSQL.SetText(
            QStringLiteral("DELETE FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER"));
    }
    Q_Titulo_Destino->SetUpdateObject(Upd_Titulo_Destino);
    // These formats hold until the currency field is left; its handler may then replace those of
    // VALOR, MULTA and DESPESAS with the currency's own mask.
    Q_Titulo_Destino->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
        d.FieldByName(QStringLiteral("MORA_DIARIA"))->DisplayFormat = QStringLiteral(",0.0000");
    };
    // Worked out before the row is inserted, because TotalDestino walks through the rows and that
    // would disturb a row still being inserted. With origins of 1000 and new titles of 300 and
    // 200, the next title is offered 500.
    Q_Titulo_Destino->BeforeInsert = [this](db::TDataSet&) { valor_novo_titulo = TotalOrigem() - TotalDestino(); };
    Q_Titulo_Destino->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_DestinoAfterInsert(d); };
    Q_Titulo_Destino->BeforePost = [this](db::TDataSet& d) { Q_Titulo_DestinoBeforePost(d); };
    // Turns a failed write into an exception with the database's message, so that ApplyUpdates
    // stops and the code after it, the commit included, isn't reached.
    Q_Titulo_Destino->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Titulo_Destino = CriaFonte(this, QStringLiteral("DS_Titulo_Destino"), Q_Titulo_Destino);
    Detalhe = core::Create<TF_Recebimento_Titulo_Conversao_Detalhe>(this, DS_Titulo_Destino);
    // Clears the cached changes when the detail form reports its commit, so that a later
    // ApplyUpdates sends only what was changed since.
    Detalhe->OnCommit = [this](bool) {
        Q_Titulo_Destino->CommitUpdates();
    };

    Lb_Cliente = CriaLabel(this, this, QStringLiteral("Lb_Cliente"), QString(), 8, 36);
    // The first three columns are the same in both grids; the remaining ones are added separately
    // because the value comes from VALOR_BRUTO on one side and VALOR on the other.
    const auto colunas = [](ui::TDBGrid* g) {
        CriaColuna(g, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60);
        CriaColuna(g, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 70);
        CriaColuna(g, QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 60);
    };
    CriaLabel(this, this, QStringLiteral("Lb_Origem"), QStringLiteral("Origem"), 8, 56);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 72, 540, 140);
    DBGrid1->SetReadOnly(true);
    // Shows the settlement window's own rows, so an origin removed here is gone from that window's
    // query too.
    DBGrid1->SetDataSource(recebimento.DS_Recebimento_Titulo);
    colunas(DBGrid1);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Titulo"), 120);
    CriaColuna(DBGrid1, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_BRUTO"), QStringLiteral("Valor"), 90);
    b_exclui_origem = CriaSpeedButton(this, this, QStringLiteral("b_exclui_origem"), QStringLiteral("E&xclui"), 556, 72, 76);
    b_exclui_origem->OnClick = [this](core::TObject*) { b_exclui_origemClick(); };
    DBGrid1->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState shift) {
        // The handler is called directly and not through the button, so the button's enabled state
        // has to be tested here.
        if (key == ui::VK_DELETE && (shift & ui::ssCtrl) && b_exclui_origem->Enabled())
            b_exclui_origemClick();
    };
    CriaLabel(this, this, QStringLiteral("Lb_TotalOrigemCaption"), QStringLiteral("Total"), 380, 218);
    Lb_TotalOrigem = CriaLabel(this, this, QStringLiteral("Lb_TotalOrigem"), QStringLiteral("0,00"), 460, 218);

    CriaLabel(this, this, QStringLiteral("Lb_Destino"), QStringLiteral("Destino"), 8, 244);
    DBGrid2 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(8, 260, 540, 160);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(DS_Titulo_Destino);
    colunas(DBGrid2);
    CriaColuna(DBGrid2, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Título"), 120);
    CriaColuna(DBGrid2, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
    CriaColuna(DBGrid2, QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
    b_adiciona = CriaSpeedButton(this, this, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"), 556, 260, 76);
    // The total is worked out after the detail form's call, so that it takes in what was changed
    // there. The buttons for changing and deleting do the same.
    b_adiciona->OnClick = [this](core::TObject*) {
        Detalhe->NovoRegistro(Q_Titulo_Destino);
        Total_Titulo();
    };
    b_modifica = CriaSpeedButton(this, this, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"), 556, 290, 76);
    b_modifica->OnClick = [this](core::TObject*) {
        if (Q_Titulo_Destino->IsEmpty())
            return;
        Detalhe->AlteraRegistro(Q_Titulo_Destino);
        Total_Titulo();
    };
    DBGrid2->OnDblClick = [this](core::TObject*) { b_modifica->Click(); };
    b_exclui = CriaSpeedButton(this, this, QStringLiteral("b_exclui"), QStringLiteral("&Exclui"), 556, 320, 76);
    b_exclui->OnClick = [this](core::TObject*) {
        if (Q_Titulo_Destino->IsEmpty())
            return;
        Detalhe->ExcluiRegistro(Q_Titulo_Destino);
        Total_Titulo();
    };
    // The keys press the buttons, so they share the buttons' tests for an empty list. Delete needs
    // Ctrl; alone it does nothing.
    DBGrid2->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState shift) {
        if (key == ui::VK_INSERT)
            b_adiciona->Click();
        else if (key == ui::VK_RETURN)
            b_modifica->Click();
        else if (key == ui::VK_DELETE && (shift & ui::ssCtrl))
            b_exclui->Click();
    };
    B_Imprime = CriaSpeedButton(this, this, QStringLiteral("B_Imprime"), QStringLiteral("Im&prime"), 556, 350, 76);
    B_Imprime->OnClick = [this](core::TObject*) { B_ImprimeClick(); };
    CriaLabel(this, this, QStringLiteral("Lb_TotalDestinoCaption"), QStringLiteral("Total"), 380, 426);
    Lb_TotalDestino = CriaLabel(this, this, QStringLiteral("Lb_TotalDestino"), QStringLiteral("0.00"), 460, 426);
}

// Sums the origins again from the work table, shows the result and returns it. Closing first is
// what makes the query read the table anew, so a change must be applied to the table before this
// is called.
double TF_Recebimento_Titulo_Conversao::TotalOrigem()
{
    Q_Total->Close();
    Q_Total->Open();
    Lb_TotalOrigem->SetCaption(Q_Total->FieldByName(QStringLiteral("VALOR"))->DisplayText());
    return Q_Total->FieldByName(QStringLiteral("VALOR"))->AsFloat();
}

// Adds up the new titles held in memory, whether applied or not. A closed or empty query gives 0.
// The bookmark puts the cursor back afterwards, since printing and changing act on the current
// row.
double TF_Recebimento_Titulo_Conversao::TotalDestino()
{
    double total = 0;
    if (!Q_Titulo_Destino->Active() || Q_Titulo_Destino->IsEmpty())
        return total;
    const db::TBookmark atual = Q_Titulo_Destino->GetBookmark();
    // The sum is made in floating point, so it can be off in the last digits: ten titles of 0.10
    // add up to 0.9999999999999999. B_OKClick therefore compares the totals as formatted text,
    // where both sides read 1.00.
    for (Q_Titulo_Destino->First(); !Q_Titulo_Destino->Eof(); Q_Titulo_Destino->Next())
        total += Q_Titulo_Destino->FieldByName(QStringLiteral("VALOR"))->AsFloat();
    Q_Titulo_Destino->GotoBookmark(atual);
    return total;
}

void TF_Recebimento_Titulo_Conversao::Total_Titulo()
{
    Lb_TotalDestino->SetCaption(core::FormatFloat(QStringLiteral(",0.00"), TotalDestino()));
}

// Shows the client of the origin row the query stands on and brings the origin total up to date.
void TF_Recebimento_Titulo_Conversao::FormShow(core::TObject* Sender)
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    const QVariant cliente = w->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value();
    Lb_Cliente->SetCaption(cliente.toString() + QStringLiteral(" - ")
                           + U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                      QStringLiteral("CODIGO_CLIENTE"), QString(), cliente)
                                 .toString());
    TotalOrigem();
}

// Fills in a new title from the origin row the work query stands on, so that the user only has to
// change what differs. The value comes from valor_novo_titulo, which the BeforeInsert handler has
// just set.
void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoAfterInsert(db::TDataSet& d)
{
    const auto c = [&](const char* nome) { return d.FieldByName(QLatin1String(nome)); };
    const auto o = [this](const char* nome) { return recebimento_.Q_Recebimento_Titulo->FieldByName(QLatin1String(nome))->Value(); };
    // The key is drawn now and not on saving, because the title's number is made from it: a key of
    // 12345 gives the number "12345", with no decimals.
    const double chave = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TITULO_RECEBER"));
    c("SEQUENCIAL_TITULO_RECEBER")->SetAsFloat(chave);
    c("NUMERO_TITULO")->SetAsString(QString::number(chave, 'f', 0));
    for (const char* e : {"CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_EMPRESA_ORIGEM"})
        c(e)->SetValue(o("CODIGO_EMPRESA"));
    c("ORIGEM")->SetAsString(QStringLiteral("D"));
    for (const char* e : {"CODIGO_INDICE", "CODIGO_CLIENTE", "CODIGO_EMPENHO", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA"})
        c(e)->SetValue(o(e));
    c("DATA_EMISSAO")->SetValue(o("DATA"));
    for (const char* e : {"MULTA", "MORA_DIARIA", "DESCONTO", "ABATIMENTO", "DESPESAS"})
        c(e)->SetAsFloat(0);
    c("NUMERO_TITULO_BANCO")->SetAsString(QStringLiteral("."));
    // The kind "NPR" is suggested only if the table has it; otherwise the code and the description
    // stay empty for the user to fill in.
    const QVariant npr = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_TITULO"), QStringLiteral("DESCRICAO"),
                                                  QStringLiteral("CODIGO_ESPECIE"), QString(), QStringLiteral("NPR"));
    if (npr.isValid() && !npr.isNull()) {
        c("CODIGO_ESPECIE")->SetAsString(QStringLiteral("NPR"));
        c("DESCRICAO_ESPECIE_TITULO")->SetValue(npr);
    }
    // When the new titles already exceed the origins the gap is negative, and 0 is offered:
    // origins of 1000 against 1200 give -200, so the title starts at 0.
    c("VALOR")->SetAsFloat(valor_novo_titulo > 0 ? valor_novo_titulo : 0);
    // Made by hand when an origin was, and awaiting approval while an origin is.
    const QVariant manual = Valor1(QStringLiteral(R"(SELECT MAX(NVL(T.MANUAL, 0)) FROM WORK_RECEBIMENTO W
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER)"), {});
    // A null SITUACAO_APROVACAO counts as 'A'. A single origin with another value is enough to
    // give the new title "P".
    const bool pendente = Valor1(QStringLiteral(R"(SELECT COUNT(*) FROM WORK_RECEBIMENTO W
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER
 WHERE NVL(T.SITUACAO_APROVACAO, 'A') <> 'A')"), {}).toInt() > 0;
    // Origins with MANUAL 0, 1 and null have a maximum of 1, so the new title gets 1. With no
    // origin the maximum is null and toInt makes it 0.
    c("MANUAL")->SetAsInteger(manual.toInt());
    c("SITUACAO_APROVACAO")->SetAsString(pendente ? QStringLiteral("P") : QStringLiteral("A"));
}

// Checks a title before it is stored and fills in the key of its kind. A check that fails shows
// its message and calls Abort, which stops the post and leaves the row open for correction.
void TF_Recebimento_Titulo_Conversao::Q_Titulo_DestinoBeforePost(db::TDataSet& d)
{
    const auto c = [&](const char* nome) { return d.FieldByName(QLatin1String(nome)); };
    // A new title is due some day: its promissory note and its collection name the day.
    if (c("DATA_VENCIMENTO")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, {ui::mbOK});
        // Focus goes to the original date and not to the due date because, on a new title, leaving
        // it fills in the due date as well.
        if (Detalhe->DBDate_VencimentoOriginal->CanFocus())
            Detalhe->DBDate_VencimentoOriginal->SetFocus();
        core::Abort();
    }
    // The user enters the kind's code, but the title stores its key. MIN settles on one key when
    // several kinds share the code, and gives null when none has it.
    c("SEQUENCIAL_ESPECIE_TITULO")->SetValue(Valor1(QStringLiteral(
        "SELECT MIN(SEQUENCIAL_ESPECIE_TITULO) FROM NORIX_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :ESPECIE"),
        {c("CODIGO_ESPECIE")->AsString()}));
    const int unificado = Detalhe->plano_contas_unificado;
    const QString empenho = c("CODIGO_EMPENHO")->AsString().trimmed();
    // An empty account fails at once, without a query. Otherwise its group must be of type 'R' or
    // 'I', the same condition the account search uses; it is checked again here because the code
    // can also be typed.
    const bool receita = !empenho.isEmpty() && Valor1(QStringLiteral(R"(SELECT COUNT(*) FROM NORIX_GER.EMPENHO G
  JOIN NORIX_GER.GRUPO_EMPENHO R ON R.CODIGO_GRUPO_EMPENHO = G.CODIGO_GRUPO_EMPENHO
 WHERE G.CODIGO_EMPENHO = :EMPENHO AND R.TIPO IN ('R', 'I'))"), {empenho}).toInt() > 0;
    if (!receita) {
        ui::MessageDlg(unificado != 0
                           ? QStringLiteral("A conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !")
                           : QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // Only under the value 1: the account must also be active, have TIPO_EMPENHO_FINANCEIRO 1 and
    // stand for a chart entry without children. This depends on the title's company, so changing
    // the company can make an accepted account fail.
    if (unificado == 1
        && Valor1(QStringLiteral(R"(SELECT COUNT(*) FROM NORIX_GER.EMPENHO G
 WHERE G.CODIGO_EMPENHO = :EMPENHO AND G.ATIVO = 1 AND G.TIPO_EMPENHO_FINANCEIRO = 1
   AND G.CODIGO_EMPENHO IN (SELECT CC.CONTA FROM NORIX_FIS.CONTA_CONTABIL CC
                             WHERE (CC.CODIGO_EMPRESA = :EMPRESA
                                    OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                              WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))
                               AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0))"),
                  {empenho, c("CODIGO_EMPRESA")->Value(), c("CODIGO_EMPRESA")->Value()})
                   .toInt()
               == 0) {
        ui::MessageDlg(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                      "É necessário configurá-la no cadastro de Plano de Contas! "),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
}

// Takes an origin title out of the conversion after asking. The deletion is applied to the work
// table at once and not held until confirmation, because the origin total is read from that table.
void TF_Recebimento_Titulo_Conversao::b_exclui_origemClick()
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    if (!w->Active() || w->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    {
        // The block ends the transaction's life before the total is read. TransacaoDaBaixa may
        // give none, in which case there is nothing to commit here.
        std::optional<db::Transaction> transacao = recebimento_.TransacaoDaBaixa();
        w->Delete();
        w->ApplyUpdates();
        w->CommitUpdates();
        if (transacao)
            transacao->Commit();
    }
    // Has to come after the deletion is applied, or the removed title would still be in the sum.
    TotalOrigem();
}

// Previews the promissory note of the current new title only.
void TF_Recebimento_Titulo_Conversao::B_ImprimeClick()
{
    if (!Q_Titulo_Destino->Active() || Q_Titulo_Destino->IsEmpty())
        return;
    // List 0 is shared, so it is emptied before this title's key goes in; otherwise keys left from
    // an earlier use would stay in it.
    U_NORIX::LimpaClausulaIn(0);
    U_NORIX::InsereClausulaIn(0, Q_Titulo_Destino->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
    core::Owned<TF_RRelatorioNotaPromissoria> nota(core::Create<TF_RRelatorioNotaPromissoria>(this));
    nota->Q_Relatorio->Close();
    nota->Q_Relatorio->Open();
    nota->Preview();
}

// Checks both sides, then writes the conversion in one go: its header, an item for each origin,
// the new titles and an item for each of them. The settlement window's own execution and the
// base's closing follow only when that has succeeded.
void TF_Recebimento_Titulo_Conversao::B_OKClick(core::TObject* Sender)
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    // Refuses here only when both sides are empty; a single empty side is left to the comparison
    // of totals below.
    if (Q_Titulo_Destino->IsEmpty() && (!w->Active() || w->IsEmpty())) {
        ui::MessageDlg(QStringLiteral("Dados inválidos ! Processo Cancelado."), ui::mtError, {ui::mbOK});
        return;
    }
    // Compared as the user reads them, at two decimals.
    if (core::FormatFloat(QStringLiteral(",##0.00"), TotalOrigem()) != core::FormatFloat(QStringLiteral(",##0.00"), TotalDestino())) {
        // Nothing has been written at this point, and the window stays open so that the values can
        // be corrected.
        ui::MessageDlg(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !\r"
                                      "Processamento Cancelado."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // Declared outside the block so that a refusal is dealt with after the transaction has ended.
    QString recusa;
    {
        // A failure undoes the whole record (in return mode only this part of the goods return's
        // transaction) and reaches the error window.
        std::optional<db::Transaction> transacao = recebimento_.TransacaoDaBaixa();
        // The new titles stand for what the origins owe exactly.
        recusa = recebimento_.RecusaTitulosLiquidados(recebimento_.TitulosDoTrabalho(), true);
        // The refusal is asked for inside the transaction and before the first write, so when
        // there is one the block ends with nothing recorded and nothing committed.
        if (recusa.isEmpty()) {
            // This one key is shared by the header and the items on both sides, and it is what
            // links the old titles to the new ones.
            const double conversao = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_CONVERSAO_TITULO_RECEBER"));
            // The header comes first because the items refer to its key. Its date and client are
            // those of the origin row the query stands on.
            Executa(QStringLiteral("INSERT INTO NORIX_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) "
                                   "VALUES (:SEQUENCIAL_CONVERSAO, TRUNC(:DATA), :CODIGO_CLIENTE)"),
                    {conversao, w->FieldByName(QStringLiteral("DATA"))->Value(), w->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value()});
            // Changes still cached in the origin rows are written before the loop goes through
            // them.
            w->ApplyUpdates();
            w->CommitUpdates();
            // The database settles each origin title as its item is written.
            for (w->First(); !w->Eof(); w->Next())
                Executa(QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM)
  VALUES (NORIX_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, :CONVERSAO, :TITULO);
  NORIX_FIN.PKG_TITULO_RECEBER.LIQUIDA_CONVERSAO(:CONVERSAO, :TITULO, :TIPO);
END;)"),
                        {conversao, w->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value(),
                         w->FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA"))->Value()});
            // The new titles are sent before the items that name them are inserted.
            Q_Titulo_Destino->ApplyUpdates();
            Q_Titulo_Destino->CommitUpdates();
            // An item names either an origin or a new title, not both, so no old title is paired
            // with a particular new one. Two origins turned into three titles give five items
            // under one conversion.
            for (Q_Titulo_Destino->First(); !Q_Titulo_Destino->Eof(); Q_Titulo_Destino->Next())
                Executa(QStringLiteral("INSERT INTO NORIX_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
                                       "SEQUENCIAL_TITULO_DESTINO) VALUES (NORIX_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, :CONVERSAO, :TITULO)"),
                        {conversao, Q_Titulo_Destino->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value()});
            if (transacao)
                transacao->Commit();
        }
    }
    // The order matters: the new titles are deleted first, in a transaction of their own, then the
    // refusal is reported, and the window closes as if abandoned.
    if (!recusa.isEmpty()) {
        // Refused, the new titles go again as on abandoning.
        Cancelar_Operacao();
        recebimento_.RecusaLiquidacao(recusa);
        TFilter::B_CancelaClick(Sender);
        return;
    }
    // Runs once the conversion's block has ended, and is skipped when an exception left it early.
    recebimento_.b_executaClick(recebimento_.b_executa);
    TFilter::B_OKClick(Sender);
}

// Deletes the new titles, on abandoning and after a refusal. With none entered it returns without
// opening a transaction.
void TF_Recebimento_Titulo_Conversao::Cancelar_Operacao()
{
    // The new titles go again; the origin rows stay in the work table until the next settlement.
    if (!Q_Titulo_Destino->Active() || Q_Titulo_Destino->IsEmpty())
        return;
    std::optional<db::Transaction> transacao = recebimento_.TransacaoDaBaixa();
    try {
        // Deleting moves on to the next row, so the loop runs until the list is empty. The
        // deletions are only cached here; ApplyUpdates sends them to the database.
        while (!Q_Titulo_Destino->IsEmpty())
            Q_Titulo_Destino->Delete();
        Q_Titulo_Destino->ApplyUpdates();
        Q_Titulo_Destino->CommitUpdates();
    } catch (...) {
        // If the database refuses a deletion, the cached ones are dropped, so the rows are back in
        // the list, and the error goes on to the caller.
        Q_Titulo_Destino->CancelUpdates();
        throw;
    }
    if (transacao)
        transacao->Commit();
}

// The titles are deleted before the base closes the window. If that fails, the exception leaves
// before the base is called and the window stays open.
void TF_Recebimento_Titulo_Conversao::B_CancelaClick(core::TObject* Sender)
{
    Cancelar_Operacao();
    TFilter::B_CancelaClick(Sender);
}
