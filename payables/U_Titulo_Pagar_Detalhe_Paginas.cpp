// The components of the payable title detail: the header and the thirteen pages, in tab order,
// with the queries each page shows. The buttons of the pages whose own windows come later
// (modalities) are in place but hidden.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "platform/data/TUpdateSQL.h"

namespace {

// One grid column as plain literals, so that a page can list its columns in a braces list. The
// order of the list is the order on screen and gives each column its index, which cell-click
// handlers may test.
struct ColunaPagina {
    const char* campo;
    // Holds UTF-8, since captions carry accents such as "Descrição"; GradePagina decodes it with
    // fromUtf8, while the field name is plain ASCII and goes through QLatin1String.
    const char* titulo;
    int largura;
};

// A read-only grid of `fonte` filling `pai`, with its columns.
ui::TDBGrid* GradePagina(core::TComponent* dono, ui::TWinControl* pai, const QString& nome, db::TDataSource* fonte,
                         std::initializer_list<ColunaPagina> colunas)
{
    auto* g = CriaComponente<ui::TDBGrid>(dono, pai, nome);
    g->SetAlign(ui::alClient);
    g->SetReadOnly(true);
    // Besides being read only, the grid loses dgEditing, so a click selects a cell without opening
    // an in-place editor. Changes to the rows go through the pages' buttons and their windows.
    g->SetOptions(g->Options() & ~ui::dgEditing);
    g->SetDataSource(fonte);
    // The captions and names are copied into the column here, so the list may be a temporary that
    // dies after the call.
    for (const ColunaPagina& c : colunas)
        CriaColuna(g, QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.largura);
    return g;
}

// A read-only edit of a display column, in the menu colour.
ui::TDBEdit* Mostrador(core::TComponent* dono, ui::TWinControl* pai, const QString& nome, db::TDataSource* fonte,
                       const QString& campo, int left, int top, int width)
{
    // Built by the same helper as an editable field and then locked: it stays bound to the data
    // and follows the current row, but the user can neither type in it nor reach it with Tab.
    ui::TDBEdit* e = CriaDBEdit(dono, pai, nome, fonte, campo, left, top, width);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(ui::clMenu);
    return e;
}

} // namespace

// Builds the band above the pages. Each coded field follows one pattern: the editable code, its
// search button one pixel to its right, and a read-only description fed by a joined column of the
// title. Company, for instance, is 45 wide from 86, so it ends at 131 and the button starts at
// 132. The order of creation gives the tab order within the panel.
void TF_Titulo_Pagar_Detalhe::CriaCabecalho()
{
    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 150);
    // Shortens the repeated arguments for a labelled edit on Panel1 bound to the title. Panel1 is
    // captured by reference through this, so it has to be assigned before the first call.
    const auto rotulado = [&](const QString& nome, const char* legenda, const char* campo, int left, int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, Panel1, nome, QString::fromUtf8(legenda), fonte_,
                                              QLatin1String(campo), left, top, width);
    };
    // The key is shown but never typed, so it gets the same read-only look as the description
    // fields while keeping a label of its own.
    DBEdit_Chave = rotulado(QStringLiteral("DBEdit_Chave"), "Chave", "SEQUENCIAL_TITULO_PAGAR", 8, 22, 70);
    DBEdit_Chave->SetReadOnly(true);
    DBEdit_Chave->SetTabStop(false);
    DBEdit_Chave->SetColor(ui::clMenu);
    DBEdit20 = rotulado(QStringLiteral("DBEdit20"), "Empresa", "CODIGO_EMPRESA", 86, 22, 45);
    b_Empresa = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_Empresa"), 132, 22);
    DBEdit_RazaoEmpresa = Mostrador(this, Panel1, QStringLiteral("DBEdit_RazaoEmpresa"), fonte_,
                                    QStringLiteral("RAZAO_SOCIAL_EMPRESA"), 156, 22, 220);
    DBEdit13 = rotulado(QStringLiteral("DBEdit13"), "Local Cobrança", "CODIGO_EMPRESA_LOCAL", 384, 22, 45);
    B_Local = CriaBotaoPesquisa(this, Panel1, QStringLiteral("B_Local"), 430, 22);
    DBEdit_RazaoLocal = Mostrador(this, Panel1, QStringLiteral("DBEdit_RazaoLocal"), fonte_,
                                  QStringLiteral("RAZAO_SOCIAL_LOCAL"), 454, 22, 250);

    DBEdit15 = rotulado(QStringLiteral("DBEdit15"), "Espécie", "CODIGO_ESPECIE", 8, 64, 50);
    B_Especie = CriaBotaoPesquisa(this, Panel1, QStringLiteral("B_Especie"), 59, 64);
    DBEdit_DescricaoEspecie = Mostrador(this, Panel1, QStringLiteral("DBEdit_DescricaoEspecie"), fonte_,
                                        QStringLiteral("DESCRICAO_ESPECIE_TITULO"), 83, 64, 150);
    DBEdit1 = rotulado(QStringLiteral("DBEdit1"), "Número", "NUMERO_TITULO", 241, 64, 120);
    DBEdit2 = rotulado(QStringLiteral("DBEdit2"), "Fornecedor", "CODIGO_FORNECEDOR", 369, 64, 65);
    b_Fornecedor = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_Fornecedor"), 435, 64);
    DBEdit_RazaoSocial = Mostrador(this, Panel1, QStringLiteral("DBEdit_RazaoSocial"), fonte_,
                                   QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), 459, 64, 245);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Cnpj"), QStringLiteral("CNPJ"), 8, 90);
    DBEdit_Cnpj = Mostrador(this, Panel1, QStringLiteral("DBEdit_Cnpj"), fonte_, QStringLiteral("CGC_FORNECEDOR"),
                            8, 106, 140);

    // The contract, the registration and the invoice emission share the last line of the header,
    // and a title does not need them all. The contract trio is created and then hidden, so other
    // code has only to switch visibility and can count on the pointers being set.
    Label40 = CriaLabel(this, Panel1, QStringLiteral("Label40"), QStringLiteral("Contrato"), 156, 90);
    DBEdit18 = CriaDBEdit(this, Panel1, QStringLiteral("DBEdit18"), fonte_, QStringLiteral("ID_CONTRATO"), 156, 106, 80);
    B_Contrato = CriaBotaoPesquisa(this, Panel1, QStringLiteral("B_Contrato"), 237, 106);
    Label40->SetVisible(false);
    DBEdit18->SetVisible(false);
    B_Contrato->SetVisible(false);
    // Also created hidden. The three controls belong together: whoever shows the edit has to show
    // its label and its search button as well, as the hiding below does.
    lblDocumento = CriaLabel(this, Panel1, QStringLiteral("lblDocumento"), QStringLiteral("Matrícula"), 565, 104);
    dbdtDocumento = CriaDBEdit(this, Panel1, QStringLiteral("dbdtDocumento"), fonte_, QStringLiteral("DOCUMENTO"),
                               622, 100, 75);
    b_Matricula = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_Matricula"), 698, 99);
    lblDocumento->SetVisible(false);
    dbdtDocumento->SetVisible(false);
    b_Matricula->SetVisible(false);
    Label32 = CriaLabel(this, Panel1, QStringLiteral("Label32"), QStringLiteral("Emissão"), 270, 90);
    DBEdit_EmissaoNota = Mostrador(this, Panel1, QStringLiteral("DBEdit_EmissaoNota"), fonte_,
                                   QStringLiteral("DATA_EMISSAO"), 270, 106, 80);
    // Called after Label32 and DBEdit_EmissaoNota are created, since it decides whether they are
    // seen; moved above them, it would work on pointers not yet set.
    MostraEmissaoDaNota(false);

    // Bound to ORIGEM, so choosing an option changes the title's row directly. It stands at 728,
    // clear of the rightmost fields, which end at 704 (454 + 250 and 459 + 245), and its height of
    // 140 from top 4 fits the panel's 150.
    RG_Origem = CriaComponente<ui::TDBRadioGroup>(this, Panel1, QStringLiteral("RG_Origem"));
    RG_Origem->SetCaption(QStringLiteral("Origem"));
    RG_Origem->SetBounds(728, 4, 264, 140);
    RG_Origem->SetColumns(2);
    RG_Origem->SetDataSource(fonte_);
    RG_Origem->SetDataField(QStringLiteral("ORIGEM"));
}

// Builds the main page, bound throughout to the title's own source. Controls are placed by
// absolute position in rows 42 pixels apart (tops 22, 64, 106, 148), with labels above the fields,
// so inserting a row means moving what lies below it, including the inner pages that start at 178.
void TF_Titulo_Pagar_Detalhe::CriaPaginaDocumento()
{
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Documento"));
    ui::TWinControl* p = TabSheet1;
    // The template takes its control type from the member passed as target, so one call form
    // creates a date edit, a calculator edit or a plain edit and stores it in the right pointer.
    // The target is taken by reference; passing a copy would leave the member unset.
    const auto rotulado = [&]<class T>(T*& alvo, const QString& nome, const char* legenda, const char* campo, int left,
                                       int top, int width) {
        alvo = CriaCampoRotulado<T>(this, p, nome, QString::fromUtf8(legenda), fonte_, QLatin1String(campo), left, top,
                                    width);
        return alvo;
    };
    rotulado(DBDateEdit1, QStringLiteral("DBDateEdit1"), "Emissão", "DATA_EMISSAO", 8, 22, 100);
    // The emission date is shown disabled at the start; whether it may be typed is left to code
    // that knows the title's state.
    DBDateEdit1->SetEnabled(false);
    // The label is made inside CriaCampoRotulado, which does not hand it back, so it is found by
    // the name derived from the edit's: "Lb_" plus "DBDateEdit1". It is renamed only after the
    // search. If the helper's naming changes, the search finds nothing and the next line would use
    // a null pointer.
    Label6 = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_DBDateEdit1")));
    Label6->SetName(QStringLiteral("Label6"));
    rotulado(DBDateEdit2, QStringLiteral("DBDateEdit2"), "Vencto Original", "DATA_VENCIMENTO_ORIGINAL", 116, 22, 100);
    rotulado(DBDateEdit3, QStringLiteral("DBDateEdit3"), "Vencimento", "DATA_VENCIMENTO", 224, 22, 100);
    rotulado(DBEdit7, QStringLiteral("DBEdit7"), "Valor", "VALOR", 332, 22, 100);
    rotulado(DBEdit4, QStringLiteral("DBEdit4"), "Moeda", "CODIGO_INDICE", 440, 22, 40);
    b_indice = CriaBotaoPesquisa(this, p, QStringLiteral("b_indice"), 481, 22);
    DBEdit_DescricaoIndice = Mostrador(this, p, QStringLiteral("DBEdit_DescricaoIndice"), fonte_,
                                       QStringLiteral("DESCRICAO_INDICE"), 505, 22, 110);

    rotulado(AdrockDBCalcEdit4, QStringLiteral("AdrockDBCalcEdit4"), "Desconto", "DESCONTO", 8, 64, 80);
    // The drop-down list style allows only the listed items. CommaText splits "%,$" into two of
    // them, "%" and "$", and these texts are what goes into DESC_TIPO_DESCONTO, so they have to
    // match what the query returns for the field to show a selection.
    DBComboBox1 = CriaComponente<ui::TDBComboBox>(this, p, QStringLiteral("DBComboBox1"));
    DBComboBox1->SetStyle(ui::csDropDownList);
    DBComboBox1->SetBounds(90, 64, 40, 21);
    DBComboBox1->Items()->SetCommaText(QStringLiteral("%,$"));
    DBComboBox1->SetDataSource(fonte_);
    DBComboBox1->SetDataField(QStringLiteral("DESC_TIPO_DESCONTO"));
    rotulado(DBDateEdit4, QStringLiteral("DBDateEdit4"), "Data Desconto", "DATA_DESCONTO", 138, 64, 100);
    rotulado(DBEdit16, QStringLiteral("DBEdit16"), "Desconto Diário", "DESCONTO_DIARIO", 246, 64, 90);
    rotulado(DBEdit14, QStringLiteral("DBEdit14"), "Despesas", "DESPESAS", 344, 64, 90);
    DBEdit_Abatimento = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit_Abatimento"),
                                                       QStringLiteral("Abatimento"), fonte_, QStringLiteral("ABATIMENTO"),
                                                       442, 64, 90);
    // The abatement is locked like the totals below: it is read from the title's row and not typed
    // here.
    DBEdit_Abatimento->SetReadOnly(true);
    DBEdit_Abatimento->SetTabStop(false);
    DBEdit_Abatimento->SetColor(ui::clMenu);

    rotulado(dbMultaPerc, QStringLiteral("dbMultaPerc"), "% Multa", "JUROS_MULTA", 8, 106, 60);
    rotulado(DBEdit8, QStringLiteral("DBEdit8"), "Multa", "MULTA", 76, 106, 80);
    rotulado(dbMoraPerc, QStringLiteral("dbMoraPerc"), "% Mora", "JUROS_MORA", 164, 106, 60);
    rotulado(DBEdit9, QStringLiteral("DBEdit9"), "Mora Diária", "MORA_DIARIA", 232, 106, 80);
    rotulado(DBEdit12, QStringLiteral("DBEdit12"), "Juros", "VALOR_JUROS", 320, 106, 80);
    rotulado(dbEdtTaxaBoleto, QStringLiteral("dbEdtTaxaBoleto"), "Taxa Boleto", "TAXA_BOLETO", 408, 106, 80);
    DBEdit_ValorAtualizado = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit_ValorAtualizado"),
                                                            QStringLiteral("Valor Atualizado"), fonte_,
                                                            QStringLiteral("VALOR_ATUALIZADO"), 496, 106, 100);
    DBEdit_ValorLiquido = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit_ValorLiquido"),
                                                         QStringLiteral("Valor Líquido"), fonte_,
                                                         QStringLiteral("VALOR_LIQUIDO"), 604, 106, 100);
    // Updated and net value are results, so both get the read-only look. They were created with
    // labels through CriaCampoRotulado, which makes editable fields, and have to be locked
    // afterwards.
    for (ui::TDBEdit* e : {DBEdit_ValorAtualizado, DBEdit_ValorLiquido}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(ui::clMenu);
    }

    rotulado(DBEdit11, QStringLiteral("DBEdit11"), "Nº Título Banco", "NUMERO_TITULO_BANCO", 8, 148, 120);
    rotulado(DBEdit10, QStringLiteral("DBEdit10"), "Banco", "CODIGO_BANCO", 136, 148, 45);
    b_Banco = CriaBotaoPesquisa(this, p, QStringLiteral("b_Banco"), 182, 148);
    DBEdit_NomeBanco = Mostrador(this, p, QStringLiteral("DBEdit_NomeBanco"), fonte_, QStringLiteral("NOME_BANCO"), 206,
                                 148, 180);
    // The day's quotation starts hidden, label and value together; both are kept as members so
    // that they can be shown together when they apply.
    lblCotacaoDia = CriaLabel(this, p, QStringLiteral("lblCotacaoDia"), QStringLiteral("Cotação Dia"), 396, 132);
    DBText_CotacaoDia = CriaComponente<ui::TDBText>(this, p, QStringLiteral("DBText_CotacaoDia"));
    DBText_CotacaoDia->SetBounds(396, 151, 200, 17);
    DBText_CotacaoDia->SetDataSource(fonte_);
    DBText_CotacaoDia->SetDataField(QStringLiteral("COTACAO_DIA"));
    lblCotacaoDia->SetVisible(false);
    DBText_CotacaoDia->SetVisible(false);

    // The exchange closing fields sit in a panel of their own, so showing or hiding that one panel
    // governs the date, the value and the label at once.
    pnlFechamentoCambio = CriaComponente<ui::TPanel>(this, p, QStringLiteral("pnlFechamentoCambio"));
    pnlFechamentoCambio->SetCaption(QString());
    pnlFechamentoCambio->SetBounds(620, 4, 360, 48);
    CriaLabel(this, pnlFechamentoCambio, QStringLiteral("Lb_FechamentoCambio"), QStringLiteral("Fechamento Câmbio"), 6, 4);
    // CriaDateEdit binds nothing, unlike the labelled helper, so source and field are set by hand
    // in the next lines.
    DBDateEdit5 = CriaDateEdit<ui::TDBDateEdit>(this, pnlFechamentoCambio, QStringLiteral("DBDateEdit5"), 6, 22, 100);
    DBDateEdit5->SetDataSource(fonte_);
    DBDateEdit5->SetDataField(QStringLiteral("DATA_FECHAMENTO_CAMBIO"));
    DBEdit3 = CriaDBEdit(this, pnlFechamentoCambio, QStringLiteral("DBEdit3"), fonte_,
                         QStringLiteral("VALOR_FECHAMENTO_CAMBIO"), 114, 22, 100);

    gbUsuarios = CriaComponente<ui::TGroupBox>(this, p, QStringLiteral("gbUsuarios"));
    gbUsuarios->SetCaption(QStringLiteral("Usuários"));
    gbUsuarios->SetBounds(620, 132, 360, 130);
    // One row for each step of the title's life, with the user and the moment. The column names
    // also serve as component names, for example Lb_USUARIO_VISTO, DBEdit_USUARIO_VISTO and
    // DBEdit_DATA_VISTO, so a column may appear only once here: names must be unique within the
    // owner.
    const struct {
        const char* legenda;
        const char* usuario;
        const char* data;
    } usuarios[] = {{"Criação", "USUARIO_CRIACAO", "DATA_CRIACAO"},
                    {"Visto", "USUARIO_VISTO", "DATA_VISTO"},
                    {"Aprovação", "USUARIO_APROVACAO", "DATA_APROVACAO"},
                    {"Redirecionamento", "USUARIO_REDIRECIONAMENTO", "DATA_HORA_REDIRECIONAMENTO"}};
    // Rows are 26 pixels apart and fall at 20, 46, 72 and 98 inside a box 130 high. A fifth would
    // start at 124 and be cut, so adding one means raising the height of gbUsuarios too.
    int linha = 20;
    for (const auto& u : usuarios) {
        const QString nome = QString::fromLatin1(u.usuario);
        // The label stands 3 pixels lower than the edit so that both texts share a baseline.
        CriaLabel(this, gbUsuarios, QStringLiteral("Lb_") + nome, QString::fromUtf8(u.legenda), 8, linha + 3);
        Mostrador(this, gbUsuarios, QStringLiteral("DBEdit_") + nome, fonte_, nome, 110, linha, 110);
        Mostrador(this, gbUsuarios, QStringLiteral("DBEdit_") + QLatin1String(u.data), fonte_, QLatin1String(u.data),
                  224, linha, 128);
        linha += 26;
    }

    // Two memos share one area as inner pages: the general observation and the one for electronic
    // payment. They are separate columns of the title, OBSERVACAO and OBSERVACAO_PAGFOR, so text
    // typed in one does not appear in the other.
    PageControl2 = CriaComponente<ui::TPageControl>(this, p, QStringLiteral("PageControl2"));
    PageControl2->SetBounds(8, 178, 600, 110);
    tbObservacao = CriaAba(this, PageControl2, QStringLiteral("tbObservacao"), QStringLiteral("Observação"));
    edmObservacao = CriaComponente<ui::TDBMemo>(this, tbObservacao, QStringLiteral("edmObservacao"));
    edmObservacao->SetAlign(ui::alClient);
    edmObservacao->SetDataSource(fonte_);
    edmObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
    tbObservacaoPagFor = CriaAba(this, PageControl2, QStringLiteral("tbObservacaoPagFor"),
                                 QStringLiteral("Observação Pagamento Eletrônico"));
    edmObservacaoPagEletronico = CriaComponente<ui::TDBMemo>(this, tbObservacaoPagFor,
                                                             QStringLiteral("edmObservacaoPagEletronico"));
    edmObservacaoPagEletronico->SetAlign(ui::alClient);
    edmObservacaoPagEletronico->SetDataSource(fonte_);
    edmObservacaoPagEletronico->SetDataField(QStringLiteral("OBSERVACAO_PAGFOR"));

    // The sales order panel lies just under the inner pages, which end at 288 (178 + 110), and
    // starts hidden. Hiding the panel is enough to take its edit, button and label out of sight
    // and out of the tab order.
    pnlOrdemVenda = CriaComponente<ui::TPanel>(this, p, QStringLiteral("pnlOrdemVenda"));
    pnlOrdemVenda->SetCaption(QString());
    pnlOrdemVenda->SetBounds(8, 294, 600, 48);
    CriaLabel(this, pnlOrdemVenda, QStringLiteral("Lb_OrdemVenda"), QStringLiteral("Ordem Venda"), 6, 4);
    edtOrdemExp = CriaDBEdit(this, pnlOrdemVenda, QStringLiteral("edtOrdemExp"), fonte_, QStringLiteral("ID_ORDEM_VENDA"),
                             6, 22, 80);
    btnOrdemVenda = CriaBotaoPesquisa(this, pnlOrdemVenda, QStringLiteral("btnOrdemVenda"), 87, 22);
    // Created with an empty caption; it is the place for a text about the chosen order, beside the
    // search button.
    lblOrdemVenda = CriaLabel(this, pnlOrdemVenda, QStringLiteral("lblOrdemVenda"), QString(), 120, 25);
    pnlOrdemVenda->SetVisible(false);
}

// Builds the page that splits the title's value over cost objects and commitments. The rows are
// edited in a cached query and written through a TUpdateSQL, while a second query, Q_Total_Custo,
// adds up what is stored. The handlers of the first query, attached below, keep defaults, checks
// and totals in step with the rows.
void TF_Titulo_Pagar_Detalhe::CriaPaginaDistribuicao()
{
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Distribuição Financeira"));
    // The commitment is joined strictly, so a row needs a valid one to appear, while cost object
    // and history are optional. DECODE returns null for a row without a cost object; plain
    // concatenation would show "() ". With code 12 and description FRETE the text is "(12) FRETE".
    Q_Custo_Titulo_Pagar = CriaQuery(this, QStringLiteral("Q_Custo_Titulo_Pagar"), QStringLiteral(R"(SELECT /*PRG #4044*/ C.*,
       DECODE(C.CODIGO_OBJETO_CUSTO, NULL, NULL,
              '(' || TRIM(C.CODIGO_OBJETO_CUSTO) || ') ' || TRIM(O.DESCRICAO)) DESCRICAO_OBJETO_CUSTO,
       '(' || TRIM(C.CODIGO_EMPENHO) || ') ' || TRIM(E.DESCRICAO) DESCRICAO_EMPENHO,
       H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO
  FROM NORIX_FIN.CUSTO_TITULO_PAGAR C
  JOIN NORIX_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO
  LEFT JOIN NORIX_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO
  LEFT JOIN NORIX_FIS.HISTORICO H ON H.ID_HISTORICO = C.ID_HISTORICO
 WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY C.CODIGO_OBJETO_CUSTO)"));
    // Rows are held in memory until they are applied, so they can be saved or dropped together
    // with the title. The query joins several tables, so the statements in the update object below
    // say how a row is written.
    Q_Custo_Titulo_Pagar->CachedUpdates = true;
    auto* atualiza = new db::TUpdateSQL(this);
    atualiza->SetName(QStringLiteral("Upd_Custo_Titulo_Pagar"));
    // Writes columns of CUSTO_TITULO_PAGAR and leaves the joined descriptions out. The key comes
    // as a parameter and has to be in the row before it is applied. An empty value is stored as 0,
    // which keeps the sums from meeting a null.
    atualiza->InsertSQL.SetText(QStringLiteral(R"(INSERT /*PRG #4044*/ INTO NORIX_FIN.CUSTO_TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO,
  VALOR, ID_CUSTO_TITULO_PAGAR, OBSERVACAO, ID_HISTORICO)
VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, NVL(:VALOR, 0), :ID_CUSTO_TITULO_PAGAR,
  :OBSERVACAO, :ID_HISTORICO))"));
    // The OLD_ prefix takes the value the field had when the row was read, so the row is found by
    // its stored key. A column added to the table has to be added both here and in the insert, or
    // the change is kept on screen and lost in the database.
    atualiza->ModifySQL.SetText(QStringLiteral(R"(UPDATE /*PRG #4044*/ NORIX_FIN.CUSTO_TITULO_PAGAR SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,
  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = NVL(:VALOR, 0),
  OBSERVACAO = :OBSERVACAO, ID_HISTORICO = :ID_HISTORICO
 WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR)"));
    atualiza->DeleteSQL.SetText(QStringLiteral(R"(DELETE /*PRG #4044*/ FROM NORIX_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR)"));
    Q_Custo_Titulo_Pagar->SetUpdateObject(atualiza);
    // Turns the database error of a failed row into an exception, which stops the applying and
    // reaches the caller with the server's message instead of skipping the row.
    Q_Custo_Titulo_Pagar->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    // Formats can be set only once the query is open and its fields exist, so this is done on each
    // opening. With these separators 1234.5 shows as 1,234.50; the signs themselves follow the
    // regional settings.
    Q_Custo_Titulo_Pagar->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    // The handlers are members of the window, reached through lambdas that hold this. That is
    // sound because the query is owned by the same window and goes away with it.
    Q_Custo_Titulo_Pagar->AfterInsert = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterInsert(d); };
    Q_Custo_Titulo_Pagar->BeforePost = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarBeforePost(d); };
    Q_Custo_Titulo_Pagar->AfterPost = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterPost(d); };
    Q_Custo_Titulo_Pagar->BeforeDelete = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarBeforeDelete(d); };
    Q_Custo_Titulo_Pagar->AfterScroll = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterScroll(d); };
    DS_Custo_Titulo_Pagar = CriaFonte(this, QStringLiteral("DS_Custo_Titulo_Pagar"), Q_Custo_Titulo_Pagar);
    // Adds up the stored rows, not the cached ones, so it is right only after they have been
    // applied. For a title of 1000 with rows of 300 and 450 it gives 750 distributed and 250 left.
    // Because of the GROUP BY, a title without rows gives no record at all rather than zeros.
    Q_Total_Custo = CriaQuery(this, QStringLiteral("Q_Total_Custo"), QStringLiteral(R"(SELECT /*PRG #4044*/ SUM(C.VALOR) VALOR_DISTRIBUIDO, T.VALOR - SUM(C.VALOR) A_DISTRIBUIR
  FROM NORIX_FIN.CUSTO_TITULO_PAGAR C, NORIX_FIN.TITULO_PAGAR T
 WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 GROUP BY T.VALOR)"));
    Q_Total_Custo->AfterOpen = [this](db::TDataSet& d) { Q_Total_CustoAfterOpen(d); };
    DS_Total_Custo = CriaFonte(this, QStringLiteral("DS_Total_Custo"), Q_Total_Custo);

    auto* topo = CriaPainel(this, TabSheet2, QStringLiteral("Panel_Distribuicao"), ui::alTop, 36);
    b_adiciona = CriaSpeedButton(this, topo, QStringLiteral("b_adiciona"), QStringLiteral("A&diciona"), 6, 5, 80);
    b_modifica = CriaSpeedButton(this, topo, QStringLiteral("b_modifica"), QStringLiteral("M&odifica"), 90, 5, 80);
    b_exclui = CriaSpeedButton(this, topo, QStringLiteral("b_exclui"), QStringLiteral("E&xclui"), 174, 5, 80);
    b_adiciona->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_adicionaClick);
    b_modifica->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_modificaClick);
    b_exclui->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_excluiClick);
    // Groups what is needed to apply a distribution table: its code, the search, the button that
    // applies it and a label for its name. As one panel it can be hidden or disabled as a whole.
    Panel12 = CriaComponente<ui::TPanel>(this, topo, QStringLiteral("Panel12"));
    Panel12->SetCaption(QString());
    Panel12->SetBounds(300, 2, 500, 32);
    CriaLabel(this, Panel12, QStringLiteral("Lb_Tabela"), QStringLiteral("Tabela"), 6, 9);
    Edit2 = CriaComponente<ui::TEdit>(this, Panel12, QStringLiteral("Edit2"));
    Edit2->SetBounds(50, 5, 80, 21);
    SpeedButton4 = CriaBotaoPesquisa(this, Panel12, QStringLiteral("SpeedButton4"), 132, 5);
    SpeedButton5 = CriaSpeedButton(this, Panel12, QStringLiteral("SpeedButton5"), QStringLiteral("Aplica"), 160, 4, 60);
    Label_Tabela = CriaLabel(this, Panel12, QStringLiteral("Label_Tabela"), QString(), 228, 9);
    SpeedButton4->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton4Click);
    SpeedButton5->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton5Click);
    // F3 in the edit acts as a click on the search button, so the button has to exist before this
    // line.
    Edit2->OnKeyDown = ui::ClickOnF3(SpeedButton4);

    auto* totais = CriaPainel(this, TabSheet2, QStringLiteral("Panel_TotaisCusto"), ui::alBottom, 40);
    // Creates a caption and the bound text under it, 20 pixels from the top of the totals band,
    // and returns the text. The source is an argument because the title's value and the
    // distributed sum come from different queries.
    const auto total = [&](const char* nome, const char* legenda, db::TDataSource* fonte, const char* campo, int left) {
        CriaLabel(this, totais, QStringLiteral("Lb_") + QLatin1String(nome), QString::fromUtf8(legenda), left, 2);
        auto* t = CriaComponente<ui::TDBText>(this, totais, QLatin1String(nome));
        t->SetBounds(left, 20, 120, 17);
        t->SetDataSource(fonte);
        t->SetDataField(QLatin1String(campo));
        return t;
    };
    DBText_ValorTitulo = total("DBText_ValorTitulo", "Valor Título", fonte_, "VALOR", 8);
    DBText_Distribuido = total("DBText_Distribuido", "Distribuído", DS_Total_Custo, "VALOR_DISTRIBUIDO", 140);
    // Starts on the title's own VALOR rather than on A_DISTRIBUIR: while no row exists
    // Q_Total_Custo has no record to show, and the whole value is still to be distributed.
    DBText_ADistribuir = total("DBText_ADistribuir", "A Distribuir", fonte_, "VALOR", 272);
    // Takes the space the top and bottom panels leave. VALOR comes first since the user compares
    // it with the totals below.
    DBGrid2 = GradePagina(this, TabSheet2, QStringLiteral("DBGrid2"), DS_Custo_Titulo_Pagar,
                          {{"VALOR", "Valor", 100}, {"DESCRICAO_OBJETO_CUSTO", "Objeto Custo", 300},
                           {"DESCRICAO_EMPENHO", "Empenho", 300}});
    // A double click runs the same handler as the "Modifica" button, so the checks made there hold
    // for both.
    DBGrid2->OnDblClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_modificaClick);
}

// Only the payee's code is typed. Name, CNPJ, bank, branch and account are columns of the title's
// row shown by Mostrador, so they cannot be corrected here and change when the row carries new
// values. The label and the edit of the CNPJ are kept as members so that other code can reach
// them; the other displays are reachable only by name.
void TF_Titulo_Pagar_Detalhe::CriaPaginaFavorecido()
{
    tbFavorecido = CriaAba(this, PageControl1, QStringLiteral("tbFavorecido"), QStringLiteral("Favorecido"));
    ui::TWinControl* p = tbFavorecido;
    edtFavorecido = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("edtFavorecido"), QStringLiteral("Favorecido"),
                                                   fonte_, QStringLiteral("CODIGO_FAVORECIDO"), 8, 22, 70);
    btnFavorecido = CriaBotaoPesquisa(this, p, QStringLiteral("btnFavorecido"), 79, 22);
    Mostrador(this, p, QStringLiteral("DBEdit_RazaoFavorecido"), fonte_, QStringLiteral("RAZAO_FAVORECIDO"), 106, 22, 300);
    lblCNPJ = CriaLabel(this, p, QStringLiteral("lblCNPJ"), QStringLiteral("CNPJ"), 414, 6);
    DBEdit_CgcFavorecido = Mostrador(this, p, QStringLiteral("DBEdit_CgcFavorecido"), fonte_,
                                     QStringLiteral("CGC_FAVORECIDO"), 414, 22, 150);
    CriaLabel(this, p, QStringLiteral("Lb_BancoFav"), QStringLiteral("Banco"), 8, 48);
    Mostrador(this, p, QStringLiteral("DBEdit_BancoFav"), fonte_, QStringLiteral("BANCO_FAV"), 8, 64, 250);
    CriaLabel(this, p, QStringLiteral("Lb_AgenciaFav"), QStringLiteral("Agência"), 266, 48);
    Mostrador(this, p, QStringLiteral("DBEdit_AgenciaFav"), fonte_, QStringLiteral("CODIGO_AGENCIA_FAV"), 266, 64, 100);
    CriaLabel(this, p, QStringLiteral("Lb_ContaFav"), QStringLiteral("Conta"), 374, 48);
    Mostrador(this, p, QStringLiteral("DBEdit_ContaFav"), fonte_, QStringLiteral("CONTA_CORRENTE_FAV"), 374, 64, 140);
}

// Builds the list of payment modalities of the title, with the part still in the portfolio
// (VALOR_CARTEIRA, a column of the title) shown above it. The three buttons have their own numbers
// in their names, and the menu letters differ from those of the distribution page.
void TF_Titulo_Pagar_Detalhe::CriaPaginaModalidade()
{
    TabSheet4 = CriaAba(this, PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("Modalidade Pagamento"));
    // Has to run before the grid is made: the grid is given DS_Titulo_Modalidade, and a source
    // created later would leave it bound to nothing.
    CriaConsultasModalidade();
    auto* topo = CriaPainel(this, TabSheet4, QStringLiteral("Panel_Modalidade"), ui::alTop, 36);
    CriaLabel(this, topo, QStringLiteral("Lb_ValorCarteira"), QStringLiteral("Valor Carteira"), 6, 10);
    Mostrador(this, topo, QStringLiteral("DBEdit_ValorCarteira"), fonte_, QStringLiteral("VALOR_CARTEIRA"), 90, 7, 100);
    SpeedButton1 = CriaSpeedButton(this, topo, QStringLiteral("SpeedButton1"), QStringLiteral("Ad&iciona"), 220, 5, 80);
    SpeedButton2 = CriaSpeedButton(this, topo, QStringLiteral("SpeedButton2"), QStringLiteral("&Modifica"), 304, 5, 80);
    SpeedButton3 = CriaSpeedButton(this, topo, QStringLiteral("SpeedButton3"), QStringLiteral("Excl&ui"), 388, 5, 80);
    SpeedButton1->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton1Click);
    SpeedButton2->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton2Click);
    SpeedButton3->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton3Click);
    // The bank of the modality and the supplier's account are shown side by side. Two columns are
    // titled "Dígito": the first belongs to the branch and the second to the account before it, so
    // their places in the list give them their meaning.
    DBGrid3 = GradePagina(this, TabSheet4, QStringLiteral("DBGrid3"), DS_Titulo_Modalidade,
                          {{"CODIGO_BANCO_MODALIDADE", "Banco", 50}, {"MODALIDADE_PAGAMENTO", "Modalidade", 70},
                           {"DESCRICAO_MODALIDADE", "Descrição", 200}, {"VALOR", "Valor", 90},
                           {"CODIGO_BANCO_FORNECEDOR", "Banco Fornecedor", 100},
                           {"CODIGO_AGENCIA_FORNECEDOR", "Agencia Fornecedor", 110},
                           {"DIGITO_AGENCIA_FORNECEDOR", "Dígito", 45},
                           {"CONTA_CORRENTE_FORNECEDOR", "CC Fornecedor", 100},
                           {"DIGITO_CONTA_FORNECEDOR", "Dígito", 45}});
    // A double click works even when the button is disabled, so the state is asked first; without
    // the test a blocked title could be changed through the grid.
    DBGrid3->OnDblClick = [this](core::TObject*) {
        if (SpeedButton2->Enabled())
            SpeedButton2Click(SpeedButton2);
    };
}

// Builds the list of settlements with a summary below it: a legend, the amounts in national
// currency, the quotations and the amounts in foreign currency, side by side in one bottom panel.
// The summary mixes three sources, the title itself, Q_Resumo for the settled sums and Q_Baixa for
// the open value and the grid.
void TF_Titulo_Pagar_Detalhe::CriaPaginaHistoricoPagamento()
{
    TabSheet3 = CriaAba(this, PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("Histórico Pagamento"));
    pnlResumo = CriaPainel(this, TabSheet3, QStringLiteral("pnlResumo"), ui::alBottom, 120);
    pnlLegenda = CriaComponente<ui::TPanel>(this, pnlResumo, QStringLiteral("pnlLegenda"));
    pnlLegenda->SetCaption(QString());
    pnlLegenda->SetBounds(0, 4, 180, 112);
    // The legend explains black for a settlement and red for a reversal. The rows are painted in
    // DBGrid1DrawColumnCell, so a change of colour in one place has to be made in the other.
    auto* liquidacao = CriaLabel(this, pnlLegenda, QStringLiteral("Lb_Liquidacao"), QStringLiteral("Liquidação"), 10, 10);
    liquidacao->Font()->SetColor(ui::clBlack);
    auto* estorno = CriaLabel(this, pnlLegenda, QStringLiteral("Lb_Estorno"), QStringLiteral("Estorno"), 10, 30);
    estorno->Font()->SetColor(ui::clRed);
    b_imprimir = CriaSpeedButton(this, pnlLegenda, QStringLiteral("b_imprimir"), QStringLiteral("Im&prime"), 10, 80, 80);
    b_imprimir->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_imprimirClick);
    // The shortcut Ctrl+P lives in PopupMenu1, which therefore has to exist before this page is
    // built.
    MenuItem6 = CriaItemMenu(this, PopupMenu1, QStringLiteral("MenuItem6"), QStringLiteral("Imprime"), QStringLiteral("Ctrl+P"));
    // The menu item and its shortcut remain active when the button is disabled, so the handler
    // asks for the button's state and then clicks it, keeping one path for printing.
    MenuItem6->OnClick = [this](core::TObject*) {
        if (b_imprimir->Enabled())
            b_imprimir->Click();
    };

    pnlNacional = CriaComponente<ui::TPanel>(this, pnlResumo, QStringLiteral("pnlNacional"));
    pnlNacional->SetCaption(QString());
    pnlNacional->SetBounds(185, 4, 409, 112);
    lbMoedaNacional = CriaLabel(this, pnlNacional, QStringLiteral("lbMoedaNacional"), QStringLiteral("Moeda Nacional"), 6, 2);
    lbMoedaNacional->Font()->SetStyle(ui::fsBold);
    // Both sources are local because nothing outside this function needs their pointers; the
    // window owns them. Q_Resumo and Q_Baixa are only used here and have to be created earlier.
    auto* resumo = CriaFonte(this, QStringLiteral("DS_Resumo"), Q_Resumo);
    auto* baixa = CriaFonte(this, QStringLiteral("DS_Baixa"), Q_Baixa);
    // Makes one line of the summary, a caption at the left and a right-aligned amount from 100 to
    // 220. It returns both controls so that a caller can keep the label, the text, both or
    // neither. The name is used twice, with the prefixes Lb_ and DBText_, and must be new for each
    // line.
    const auto linhaResumo = [&](ui::TWinControl* painel, const QString& nome, const QString& legenda,
                                 db::TDataSource* fonte, const QString& campo, int top) {
        auto* l = CriaLabel(this, painel, QStringLiteral("Lb_") + nome, legenda, 6, top);
        auto* t = CriaComponente<ui::TDBText>(this, painel, QStringLiteral("DBText_") + nome);
        t->SetBounds(100, top, 120, 16);   // the rows are 16 pixels apart
        t->SetAlignment(ui::taRightJustify);
        t->SetDataSource(fonte);
        t->SetDataField(campo);
        return std::pair{l, t};
    };
    linhaResumo(pnlNacional, QStringLiteral("Original"), QStringLiteral("Original"), fonte_, QStringLiteral("VALOR_TITULO"), 20);
    linhaResumo(pnlNacional, QStringLiteral("Atualizado"), QStringLiteral("Atualizado"), fonte_,
                QStringLiteral("VALOR_ATUALIZADO"), 36);
    // Only the label is kept from this line, by taking the first of the pair; the amount stays
    // reachable by its name, DBText_Nacional.
    LbNacional = linhaResumo(pnlNacional, QStringLiteral("Nacional"), QStringLiteral("Liquidado"), resumo,
                             QStringLiteral("VALOR_LIQUIDADO_N"), 52).first;
    // std::tie unpacks the pair straight into the two members. Label and amount are both kept
    // because the foreign lines carry the same caption "Liquidado" as the national one and have to
    // be told apart, shown or hidden together.
    std::tie(LbEstrangeira1, DBText_LiquidadoEstrangeira1) =
        linhaResumo(pnlNacional, QStringLiteral("Estrangeira1"), QStringLiteral("Liquidado"), resumo,
                    QStringLiteral("VALOR_LIQUIDADO1_E"), 68);
    std::tie(LbEstrangeira2, DBText_LiquidadoEstrangeira2) =
        linhaResumo(pnlNacional, QStringLiteral("Estrangeira2"), QStringLiteral("Liquidado"), resumo,
                    QStringLiteral("VALOR_LIQUIDADO2_E"), 84);
    // Here the second of the pair is kept, the amount still open, which comes from the settlements
    // query and not from the title.
    DBText_EmAberto = linhaResumo(pnlNacional, QStringLiteral("EmAberto"), QStringLiteral("Em Aberto"), baixa,
                                  QStringLiteral("VALOR_ABERTO"), 100).second;
    // The summary panel grows with the rows it shows.
    LbNacional->SetTop(52);

    pnlCotacao = CriaComponente<ui::TPanel>(this, pnlResumo, QStringLiteral("pnlCotacao"));
    pnlCotacao->SetCaption(QString());
    pnlCotacao->SetBounds(602, 4, 76, 112);
    CriaLabel(this, pnlCotacao, QStringLiteral("Lb_Cotacao"), QStringLiteral("Cotação"), 6, 2)->Font()->SetStyle(ui::fsBold);
    // The tops are those of the neighbouring lines: 36 sets VALOR_CAMBIO beside "Atualizado" and
    // 52 sets COTACAO_HOJE beside "Liquidado". Moving a line in the side panels means moving its
    // quotation as well.
    for (const auto& [campo, top] : {std::pair{"VALOR_CAMBIO", 36}, {"COTACAO_HOJE", 52}}) {
        auto* t = CriaComponente<ui::TDBText>(this, pnlCotacao, QStringLiteral("DBText_") + QLatin1String(campo));
        t->SetBounds(4, top, 68, 16);
        t->SetAlignment(ui::taRightJustify);
        t->SetDataSource(fonte_);
        t->SetDataField(QLatin1String(campo));
    }
    // Starts at 680, just after the quotations, which end at 678 (602 + 76), so the three blocks
    // read as one table. Its lines reuse linhaResumo with the same tops of 20, 36 and 52 and thus
    // stay level with the national ones.
    pnlEstrangeira = CriaComponente<ui::TPanel>(this, pnlResumo, QStringLiteral("pnlEstrangeira"));
    pnlEstrangeira->SetCaption(QString());
    pnlEstrangeira->SetBounds(680, 4, 200, 112);
    // The caption is only a starting value; the label is a member so that the name of the title's
    // currency can replace it.
    lbMoedaEstrangeira = CriaLabel(this, pnlEstrangeira, QStringLiteral("lbMoedaEstrangeira"), QStringLiteral("U$"), 6, 2);
    lbMoedaEstrangeira->Font()->SetStyle(ui::fsBold);
    linhaResumo(pnlEstrangeira, QStringLiteral("Total"), QStringLiteral("Original"), fonte_, QStringLiteral("VALOR_TOTAL"), 20);
    linhaResumo(pnlEstrangeira, QStringLiteral("AtualizadoDolar"), QStringLiteral("Atualizado"), fonte_,
                QStringLiteral("VALOR_ATUALIZADO_DOLAR"), 36);
    linhaResumo(pnlEstrangeira, QStringLiteral("LiquidoDolar"), QStringLiteral("Liquidado"), fonte_,
                QStringLiteral("VALOR_LIQUIDO_DOLAR"), 52);

    // Shares the source of the open value above, so moving through the settlements also moves the
    // record that DBText_EmAberto reads.
    DBGrid1 = GradePagina(this, TabSheet3, QStringLiteral("DBGrid1"), baixa,
                          {{"DATA", "Data", 75}, {"SITUACAO", "Situação", 110}, {"ORIGEM", "Origem", 55},
                           {"DOCUMENTO", "Documento", 130}, {"CONCILIADO", "C", 20}, {"CIFRA", "Moeda", 45},
                           {"VALOR_BRUTO", "Valor Bruto", 90}, {"ACRESCIMOS", "Acréscimos", 80},
                           {"DESCONTOS", "Descontos", 80}, {"VALOR_LIQUIDO", "Valor Líquido", 90},
                           {"VALOR_COTACAO", "Cotação", 70}, {"CODIGO_BANCO", "Banco", 45},
                           {"CODIGO_AGENCIA", "Agência", 55}, {"NUMERO_CONTA", "Conta", 80},
                           {"USUARIO", "Usuário", 90}, {"OBSERVACAO", "Observação", 200}});
    // The event's arguments are passed on unchanged; the lambda serves only to bind the member
    // function to this window.
    DBGrid1->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        DBGrid1DrawColumnCell(s, r, dc, c, st);
    };
}

// Builds the occurrences page: the cached query with its statements and checks, two buttons, the
// grid and a menu with shortcuts. Adding and deleting are the only actions offered; there is no
// button to change a stored occurrence.
void TF_Titulo_Pagar_Detalhe::CriaPaginaOcorrencias()
{
    TabSheet5 = CriaAba(this, PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("Ocorrências"));
    // The left joins keep an occurrence in the list even without a matching type or logistics
    // link. OBSERVACAO_MOSTRAR is the first 250 characters, enough for a grid cell.
    // ID_OCORRENCIA_LOGISTICA is not shown but is read before a deletion, so it has to stay in the
    // query. The order is that of creation, oldest first.
    Q_HistoricoOcorrencia = CriaQuery(this, QStringLiteral("Q_HistoricoOcorrencia"), QStringLiteral(R"(SELECT /*PRG #4044*/ H.*, O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO,
       SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, L.ID_OCORRENCIA_LOGISTICA
  FROM NORIX_FIN.HISTORICO_OCORRENCIA H
  LEFT JOIN NORIX_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR
  LEFT JOIN NORIX_FIN.OCORRENCIA_LOGISTICA L ON L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA
 WHERE H.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar
 ORDER BY H.DATA_CRIACAO)"));
    // With cached updates a posted or deleted row stays in memory until ApplyUpdates, and
    // reopening the query before that loses it.
    Q_HistoricoOcorrencia->CachedUpdates = true;
    auto* atualiza = new db::TUpdateSQL(this);
    atualiza->SetName(QStringLiteral("Upd_HistoricoOcorrencia"));
    // ORIGEM and SEQUENCIAL_NOTA_ENTRADA are not among the columns, so a row added here leaves
    // them to the database; the deletion check reads them to recognise generated occurrences.
    atualiza->InsertSQL.SetText(QStringLiteral(R"(INSERT /*PRG #4044*/ INTO NORIX_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR,
  SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)
VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO,
  :OBSERVACAO, :DATA_CRIACAO))"));
    // DATA_CRIACAO is left out on purpose of keeping it fixed: the rule that the last created goes
    // first depends on it, and an update must not alter that order.
    atualiza->ModifySQL.SetText(QStringLiteral(R"(UPDATE /*PRG #4044*/ NORIX_FIN.HISTORICO_OCORRENCIA SET ID_HISTORICO_OCORRENCIA = :ID_HISTORICO_OCORRENCIA,
  ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA,
  USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO, OBSERVACAO = :OBSERVACAO
 WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA)"));
    atualiza->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE /*PRG #4044*/ FROM NORIX_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA)"));
    Q_HistoricoOcorrencia->SetUpdateObject(atualiza);
    // A refusal by the server, for instance from a trigger, is raised as an exception with its own
    // message, so the user sees it and the steps after the applying do not run.
    Q_HistoricoOcorrencia->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    // Defaults and checks hang on the query rather than on the buttons, so they hold for the
    // occurrence window and for a direct deletion alike.
    Q_HistoricoOcorrencia->AfterInsert = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaAfterInsert(d); };
    Q_HistoricoOcorrencia->BeforePost = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaBeforePost(d); };
    Q_HistoricoOcorrencia->BeforeDelete = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaBeforeDelete(d); };
    auto* topo = CriaPainel(this, TabSheet5, QStringLiteral("Panel_Ocorrencias"), ui::alTop, 36);
    b_add_ocorrencia = CriaSpeedButton(this, topo, QStringLiteral("b_add_ocorrencia"), QStringLiteral("Adiciona"), 6, 5, 80);
    b_del_ocorrencia = CriaSpeedButton(this, topo, QStringLiteral("b_del_ocorrencia"), QStringLiteral("Exclui"), 90, 5, 80);
    b_add_ocorrencia->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick);
    b_del_ocorrencia->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick);
    DBGrid4 = GradePagina(this, TabSheet5, QStringLiteral("DBGrid4"),
                          CriaFonte(this, QStringLiteral("DS_HistoricoOcorrencia"), Q_HistoricoOcorrencia),
                          {{"ID_HISTORICO_OCORRENCIA", "Id", 50}, {"DATA", "Data", 75}, {"USUARIO", "Usuário", 90},
                           {"ID_OCORRENCIA_PAGAR", "Ocorrência", 70}, {"DESCRICAO_OCORRENCIA", "Descrição", 200},
                           {"COMPLEMENTO", "Complemento", 100}, {"OBSERVACAO_MOSTRAR", "Observação", 300}});
    // The cell click can open the observation in a window of its own; DBGrid4CellClick decides by
    // the column's index, so changing the order of the columns above changes which one answers.
    DBGrid4->OnCellClick = [this](ui::TColumn* c) { DBGrid4CellClick(c); };
    // A menu of its own for this grid, so that Ins and Ctrl+Del can mean adding and deleting an
    // occurrence here and an attachment on the attachments page.
    PopupMenuOcorrencias = new ui::TPopupMenu(this);
    PopupMenuOcorrencias->SetName(QStringLiteral("PopupMenuOcorrencias"));
    Adiciona2 = CriaItemMenu(this, PopupMenuOcorrencias, QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"),
                             QStringLiteral("Ins"));
    Exclui2 = CriaItemMenu(this, PopupMenuOcorrencias, QStringLiteral("Exclui2"), QStringLiteral("Exclui"),
                           QStringLiteral("Ctrl+Del"));
    // Goes through the button, and only when it is enabled: the shortcut would otherwise pass by
    // the state that blocks the button.
    Adiciona2->OnClick = [this](core::TObject*) {
        if (b_add_ocorrencia->Enabled())
            b_add_ocorrencia->Click();
    };
    Exclui2->OnClick = [this](core::TObject*) {
        if (b_del_ocorrencia->Enabled())
            b_del_ocorrencia->Click();
    };
    DBGrid4->SetPopupMenu(PopupMenuOcorrencias);
}

// Builds the attachments page. The query lists descriptions and file names, the buttons and the
// menu share the same handlers, and the grid is a cxGrid, whose columns belong to a view and not
// to the grid itself.
void TF_Titulo_Pagar_Detalhe::CriaPaginaAnexos()
{
    tabAnexos = CriaAba(this, PageControl1, QStringLiteral("tabAnexos"), QStringLiteral("Anexos"));
    // Reads the names but not the contents, so opening the page does not bring the files over the
    // network.
    Q_TituloPagarAnexos = CriaQuery(this, QStringLiteral("Q_TituloPagarAnexos"), QStringLiteral(
        R"(SELECT /*PRG #4044*/ ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO
  FROM NORIX_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY ID_TITULO_PAGAR_ANEXOS)"));
    // A new attachment stays in memory until it is applied; its key has to be known by then, since
    // the insert below passes it and the contents are written against that row.
    Q_TituloPagarAnexos->CachedUpdates = true;
    // The bytes are written apart, right after the row, in its save (GravaArquivoAnexo).
    auto* atualiza = new db::TUpdateSQL(this);
    atualiza->SetName(QStringLiteral("UPD_TituloPagarAnexos"));
    atualiza->InsertSQL.SetText(QStringLiteral(R"(INSERT /*PRG #4044*/ INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO,
  NOME_ARQUIVO) VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO))"));
    // The row is found by the old key, as on the other pages. The statement does not touch the
    // stored contents, so changing only a description leaves the file as it is.
    atualiza->ModifySQL.SetText(QStringLiteral(R"(UPDATE /*PRG #4044*/ NORIX_FIN.TITULO_PAGAR_ANEXOS SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS,
  SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO
 WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS)"));
    atualiza->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE /*PRG #4044*/ FROM NORIX_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS)"));
    Q_TituloPagarAnexos->SetUpdateObject(atualiza);
    // Stops the save at the first failed row, so that the contents are not written for a row the
    // database did not accept.
    Q_TituloPagarAnexos->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    // AfterOpen, AfterInsert and BeforePost cover the fields' setup, the defaults and the checks;
    // they are attached before the page can open the query, so no opening misses them.
    Q_TituloPagarAnexos->AfterOpen = [this](db::TDataSet& d) { Q_TituloPagarAnexosAfterOpen(d); };
    Q_TituloPagarAnexos->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAnexosAfterInsert(d); };
    Q_TituloPagarAnexos->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarAnexosBeforePost(d); };
    auto* topo = CriaPainel(this, tabAnexos, QStringLiteral("Panel_Anexos"), ui::alTop, 36);
    B_AdicionaAnexos = CriaSpeedButton(this, topo, QStringLiteral("B_AdicionaAnexos"), QStringLiteral("&Adiciona"), 6, 5, 80);
    B_ModificaAnexos = CriaSpeedButton(this, topo, QStringLiteral("B_ModificaAnexos"), QStringLiteral("&Modifica"), 90, 5, 80);
    B_ExcluiAnexos = CriaSpeedButton(this, topo, QStringLiteral("B_ExcluiAnexos"), QStringLiteral("E&xclui"), 174, 5, 80);
    B_AdicionaAnexos->SetHint(QStringLiteral("Adiciona Anexo"));
    B_ModificaAnexos->SetHint(QStringLiteral("Modifica Anexo"));
    B_ExcluiAnexos->SetHint(QStringLiteral("Exclui Anexo"));
    B_AdicionaAnexos->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick);
    B_ModificaAnexos->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick);
    B_ExcluiAnexos->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick);
    cxGridAnexos = CriaComponente<ui::TcxGrid>(this, tabAnexos, QStringLiteral("cxGridAnexos"));
    cxGridAnexos->SetAlign(ui::alClient);
    cxGridAnexosDBTV = new ui::TcxGridDBTableView(this);
    cxGridAnexosDBTV->SetName(QStringLiteral("cxGridAnexosDBTV"));
    // A view shows nothing until a level of the grid points to it, so this link is as necessary as
    // the data source set next.
    cxGridAnexos->AddLevel()->SetGridView(cxGridAnexosDBTV);
    cxGridAnexosDBTV->DataController()->SetDataSource(
        CriaFonte(this, QStringLiteral("DS_TituloPagarAnexos"), Q_TituloPagarAnexos));
    // Blocks typing in the cells as a whole. Descriptions are changed through the "Modifica"
    // window.
    cxGridAnexosDBTV->SetEditing(false);
    CriaColunaVisao(cxGridAnexosDBTV, QStringLiteral("cxGridAnexosDBTVDESCRICAO"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("Descrição"), 400)
        ->Editing = false;
    // The file column is made by a helper shared with other attachment lists and gets an action
    // instead of text editing: the click handler is passed as a lambda and runs for the current
    // row.
    ColunaArquivo(cxGridAnexosDBTV, QStringLiteral("cxGridAnexosDBTVNOME_ARQUIVO"),
                  [this] { cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(); });
    // Setting tratado tells the view that the double click was dealt with, so it does not go on
    // with its own reaction after the window has closed.
    cxGridAnexosDBTV->OnCellDblClick = [this](ui::TcxGridTableView*, bool& tratado) {
        tratado = true;
        B_ModificaAnexosClick(B_ModificaAnexos);
    };
    PopupMenuAnexos = new ui::TPopupMenu(this);
    PopupMenuAnexos->SetName(QStringLiteral("PopupMenuAnexos"));
    Adiciona3 = CriaItemMenu(this, PopupMenuAnexos, QStringLiteral("Adiciona3"), QStringLiteral("&Adiciona"), QStringLiteral("Ins"));
    Modifica3 = CriaItemMenu(this, PopupMenuAnexos, QStringLiteral("Modifica3"), QStringLiteral("&Modifica"),
                             QStringLiteral("Alt+Enter"));
    Exclui3 = CriaItemMenu(this, PopupMenuAnexos, QStringLiteral("Exclui3"), QStringLiteral("E&xclui"), QStringLiteral("Ctrl+Del"));
    // The items call the buttons' own handlers, so both ways share the checks made inside them.
    Adiciona3->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick);
    Modifica3->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick);
    Exclui3->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick);
    cxGridAnexos->SetPopupMenu(PopupMenuAnexos);
}

// Builds the page of entry invoices behind the title, and below them, for an advance, the titles
// it has paid and its balance. Four regions share the page: the totals band, the group of invoices
// with its buttons, and the group of settled titles with its grid.
void TF_Titulo_Pagar_Detalhe::CriaPaginaNotaEntrada()
{
    TabSheet6 = CriaAba(this, PageControl1, QStringLiteral("TabSheet6"), QStringLiteral("Nota Entrada"));
    // The invoices behind the title: the one it carries (when the invoice has no due dates), those
    // whose due dates it pays, or those of the cattle settlement it pays.
    Q_NotaEntrada = CriaQuery(this, QStringLiteral("Q_NotaEntrada"), QStringLiteral(R"(SELECT /*PRG #4044*/ N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA,
       N.DATA_EMISSAO, N.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO DESC_CATEGORIA, N.VALOR_TOTAL,
       N.VALOR_TOTAL VALOR_PAGO, DECODE(T.ORIGEM, 'A', T.VALOR, 0) ADIANTAMENTO,
       SUBSTR(NORIX_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(NVL(N.SEQUENCIAL_NOTA_ENTRADA, 0)), 1, 250) ORDEM_COMPRA
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.VENCIMENTOS_NOTA V
                    WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
   AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.ACERTO_FORMA_PAGAMENTO AF
                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA,
       N.DATA_EMISSAO, N.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO, N.VALOR_TOTAL, V.VALOR_PAGO,
       NVL((SELECT SUM(V2.VALOR_PAGO) FROM NORIX_MAT.VENCIMENTOS_NOTA V2
              JOIN NORIX_FIN.TITULO_PAGAR T2 ON T2.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR
             WHERE V2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T2.ORIGEM = 'A'), 0),
       SUBSTR(NORIX_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(NVL(N.SEQUENCIAL_NOTA_ENTRADA, 0)), 1, 250)
  FROM NORIX_MAT.VENCIMENTOS_NOTA V
  JOIN NORIX_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE V.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
   AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.ACERTO_FORMA_PAGAMENTO AF
                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA,
       N.DATA_EMISSAO, N.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO, N.VALOR_TOTAL, N.VALOR_TOTAL,
       NVL((SELECT SUM(ANF2.VALOR_ADIANTAMENTO) FROM NORIX_PEC.ACERTO_NOTA_FISCAL ANF2
             WHERE ANF2.ID_ACERTO = A.ID_ACERTO), 0),
       A.ID_ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(A.DATA, 'DD/MM/YYYY')
  FROM NORIX_PEC.ACERTO_FORMA_PAGAMENTO AF
  JOIN NORIX_PEC.ACERTO A ON A.ID_ACERTO = AF.ID_ACERTO
  JOIN NORIX_PEC.ACERTO_NOTA_FISCAL ANF ON ANF.ID_ACERTO = A.ID_ACERTO
  JOIN NORIX_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = ANF.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
 WHERE AF.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)"));
    // Runs when the query opens, not now, and uses B_AnexosNotaEntrada, which is created further
    // down. The query must therefore stay closed until this function has finished.
    Q_NotaEntrada->AfterOpen = [this](db::TDataSet& d) {
        for (const char* c : {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
        B_AnexosNotaEntrada->SetEnabled(!d.IsEmpty());
    };
    // Moving between rows checks again whether there is an invoice, so the button is not left
    // enabled on an empty list.
    Q_NotaEntrada->AfterScroll = [this](db::TDataSet& d) { B_AnexosNotaEntrada->SetEnabled(!d.IsEmpty()); };
    // Lists the titles paid with this advance. The parameter CHAVE is the key of the advance, that
    // is the title being shown, while the first column is the key of the title it paid.
    // Q_TitulosAdiantamento reads the same table in the opposite direction.
    Q_TipoBaixa = CriaQuery(this, QStringLiteral("Q_TipoBaixa"), QStringLiteral(R"(SELECT /*PRG #4044*/ P.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, F.RAZAO_SOCIAL, T.DATA_BAIXA, P.VALOR_PAGO
  FROM NORIX_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE
 ORDER BY P.SEQUENCIAL_TITULO_PAGAR)"));
    Q_TipoBaixa->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR_PAGO"))->DisplayFormat = QStringLiteral(",0.00");
    };

    p_Total = CriaPainel(this, TabSheet6, QStringLiteral("p_Total"), ui::alBottom, 44);
    // Q_Total feeds the band and has to be created before this page.
    auto* total = CriaFonte(this, QStringLiteral("DS_Total"), Q_Total);
    int left = 6;
    // Four captions with their displays, each 110 wide and 118 from the last, which leaves a gap
    // of 8: they start at 6, 124, 242 and 360. The column name also names the components, so a
    // column can appear once.
    for (const auto& [campo, legenda] : {std::pair{"VALOR_ADIANTAMENTO", "Valor Título"}, {"T_COMPENSADO", "Compensado"},
                                         {"T_RESARCIDO", "Ressarcido"}, {"SALDO", "Saldo"}}) {
        CriaLabel(this, p_Total, QStringLiteral("Lb_") + QLatin1String(campo), QString::fromUtf8(legenda), left, 2);
        Mostrador(this, p_Total, QStringLiteral("DBEdit_") + QLatin1String(campo), total, QLatin1String(campo), left, 18, 110);
        left += 118;
    }
    // The group fills what the bands at the bottom leave. Its own children are aligned inside it:
    // the buttons in a strip of 96 pixels at the right, the grid in the rest.
    gbNotaEntrada = CriaComponente<ui::TGroupBox>(this, TabSheet6, QStringLiteral("gbNotaEntrada"));
    gbNotaEntrada->SetCaption(QStringLiteral("Notas de Entrada"));
    gbNotaEntrada->SetAlign(ui::alClient);
    auto* botoes = CriaPainel(this, gbNotaEntrada, QStringLiteral("Panel_NotaEntrada"), ui::alRight);
    botoes->SetWidth(96);
    SpeedButton6 = CriaSpeedButton(this, botoes, QStringLiteral("SpeedButton6"), QStringLiteral("&Vencimentos"), 8, 6, 80);
    // The button and the menu item Vencimentos1 with Alt+V call the same handler, so both open the
    // due dates of the current invoice.
    SpeedButton6->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton6Click);
    B_AnexosNotaEntrada = CriaSpeedButton(this, botoes, QStringLiteral("B_AnexosNotaEntrada"), QStringLiteral(" &Anexos"), 8, 36, 80);
    B_AnexosNotaEntrada->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick);
    // The source is created in the argument list because no other control needs it; it is owned by
    // the window, not by the grid.
    DBGrid6 = GradePagina(this, gbNotaEntrada, QStringLiteral("DBGrid6"),
                          CriaFonte(this, QStringLiteral("DS_NotaEntrada"), Q_NotaEntrada),
                          {{"NOTA_ENTRADA", "Nota Entrada", 80}, {"ESPECIE", "Espécie", 50}, {"SERIE", "Série", 40},
                           {"DATA_ENTRADA", "Data Entrada", 80}, {"DATA_EMISSAO", "Data Emissão", 80},
                           {"DESC_CATEGORIA", "Categoria", 160}, {"VALOR_TOTAL", "Valor Total", 90},
                           {"VALOR_PAGO", "Valor Pago", 90}, {"ADIANTAMENTO", "Valor Adiantamento", 110},
                           {"ORDEM_COMPRA", "Ordem Compra", 160}});
    PopupMenuNotas = new ui::TPopupMenu(this);
    PopupMenuNotas->SetName(QStringLiteral("PopupMenuNotas"));
    Vencimentos1 = CriaItemMenu(this, PopupMenuNotas, QStringLiteral("Vencimentos1"), QStringLiteral("&Vencimentos"),
                                QStringLiteral("Alt+V"));
    Vencimentos1->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe::SpeedButton6Click);
    DBGrid6->SetPopupMenu(PopupMenuNotas);
    // Set at the bottom with a fixed height of 120, so hiding it lets the invoices above take its
    // space.
    gbTipoBaixa = CriaComponente<ui::TGroupBox>(this, TabSheet6, QStringLiteral("gbTipoBaixa"));
    gbTipoBaixa->SetCaption(QStringLiteral("Tipo Baixa"));
    gbTipoBaixa->SetAlign(ui::alBottom);
    gbTipoBaixa->SetHeight(120);
    DBGrid7 = GradePagina(this, gbTipoBaixa, QStringLiteral("DBGrid7"), CriaFonte(this, QStringLiteral("DS_TipoBaixa"), Q_TipoBaixa),
                          {{"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, {"NUMERO_TITULO", "Número", 100},
                           {"RAZAO_SOCIAL", "Fornecedor", 250}, {"DATA_BAIXA", "Data Baixa", 80},
                           {"VALOR_PAGO", "Valor Pago", 90}});
}

// Creates the last pages. Tabs appear in the order in which they are created, so the two calls in
// the middle are placed where their pages have to stand, between the two cancellation histories;
// moving them changes the tab order.
void TF_Titulo_Pagar_Detalhe::CriaPaginasHistoricos()
{
    TabSheet7 = CriaAba(this, PageControl1, QStringLiteral("TabSheet7"), QStringLiteral("Histórico Cancelamento PagFor"));
    // The left joins keep a cancellation in the list when its payment or modality no longer
    // exists. DECODE has no default, so a return code other than the four listed shows as empty.
    // The newest come first.
    Q_HistoricoCancelamentoPagFor = CriaQuery(this, QStringLiteral("Q_HistoricoCancelamentoPagFor"), QStringLiteral(R"(SELECT /*PRG #4044*/ H.ID_HISTORICO_CANCELAMENTO_PAGF, P.NUMERO_PAGAMENTO, P.DATA_PAGAMENTO,
       M.MODALIDADE_PAGAMENTO || ' - ' || M.DESCRICAO_MODALIDADE MODALIDADE,
       DECODE(H.RETORNO, 'E', 'Enviado', 'O', 'OK', 'R', 'Rejeitado', 'F', 'Finalizado') RETORNO,
       H.DATA_BAIXA, H.USUARIO, H.DATA
  FROM NORIX_FIN.HISTORICO_CANCELAMENTO_PAGFOR H
  LEFT JOIN NORIX_FIN.PAGAMENTO_ELETRONICO P ON P.ID_PAGAMENTO_ELETRONICO = H.ID_PAGAMENTO_ELETRONICO
  LEFT JOIN NORIX_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = H.ID_TITULO_PAGAR_MODALIDADE
 WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY H.DATA DESC)"));
    DBGrid8 = GradePagina(this, TabSheet7, QStringLiteral("DBGrid8"),
                          CriaFonte(this, QStringLiteral("DS_HistoricoCancelamentoPagFor"), Q_HistoricoCancelamentoPagFor),
                          {{"ID_HISTORICO_CANCELAMENTO_PAGF", "Chave", 60}, {"NUMERO_PAGAMENTO", "Número Pagamento", 110},
                           {"DATA_PAGAMENTO", "Data Pagamento", 100}, {"MODALIDADE", "Modalidade", 200},
                           {"RETORNO", "Retorno", 80}, {"DATA_BAIXA", "Data Baixa", 80}, {"USUARIO", "Usuário", 90},
                           {"DATA", "Data", 120}});

    CriaPaginaConversao();
    CriaPaginaTitulosAdiantamento();

    tbHistoricoCancelamentoBaixa = CriaAba(this, PageControl1, QStringLiteral("tbHistoricoCancelamentoBaixa"),
                                           QStringLiteral("Hist. Cancelamento Baixa"));
    // The table holds cancellations of more than one kind of document, so TIPO = 'P' is needed
    // beside the number: the same ID_DOCUMENTO could belong to another kind. The parameter is
    // called sequencial_titulo here, unlike on the other pages, and has to be set by that name.
    Q_HistoricoCancelamento = CriaQuery(this, QStringLiteral("Q_HistoricoCancelamento"), QStringLiteral(
        R"(SELECT /*PRG #4044*/ DATA_CRIACAO, USUARIO, DATA, VALOR FROM NORIX_FIN.HISTORICO_CANCELAMENTO_LIQUIDA
 WHERE TIPO = 'P' AND ID_DOCUMENTO = :sequencial_titulo
 ORDER BY DATA_CRIACAO DESC)"));
    Q_HistoricoCancelamento->AfterOpen = [](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    DBGrid10 = GradePagina(this, tbHistoricoCancelamentoBaixa, QStringLiteral("DBGrid10"),
                           CriaFonte(this, QStringLiteral("DS_HistoricoCancelamento"), Q_HistoricoCancelamento),
                           {{"DATA_CRIACAO", "Cancelamento", 120}, {"USUARIO", "Usuário", 100}, {"DATA", "Baixa", 80},
                            {"VALOR", "Valor", 90}});

    tbsHistoricoAprovacao = CriaAba(this, PageControl1, QStringLiteral("tbsHistoricoAprovacao"),
                                    QStringLiteral("Histórico Aprovação"));
    // Joins the creation of the title, taken from the title itself, with the recorded approval
    // steps. The creation gets the key 0, so it sorts ahead of steps with positive keys even if
    // their dates are equal. The last argument of DECODE is a default: a type other than V, A, R
    // and N reads "Pendente". The outer SELECT lets the whole union be sorted by name.
    Q_HistoricoAprovacao = CriaQuery(this, QStringLiteral("Q_HistoricoAprovacao"), QStringLiteral(R"(SELECT /*PRG #4044*/ * FROM (
SELECT 0 ID_TITULO_PAGAR_APROVACAO, 'C' TIPO, 'Criação' DESCRICAO_TIPO, T.USUARIO_CRIACAO USUARIO,
       T.DATA_CRIACAO DATA, NULL OBSERVACAO
  FROM NORIX_FIN.TITULO_PAGAR T
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
UNION ALL
SELECT A.ID_TITULO_PAGAR_APROVACAO, A.TIPO,
       DECODE(A.TIPO, 'V', 'Visto', 'A', 'Aprovação', 'R', 'Redirecionada', 'N', 'Não Aprovado', 'Pendente'),
       A.USUARIO, A.DATA, A.OBSERVACAO
  FROM NORIX_FIN.TITULO_PAGAR_APROVACAO A
 WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR)
 ORDER BY ID_TITULO_PAGAR_APROVACAO, DATA)"));
    // Shares the handler of the totals query, so a change to Q_TotalAfterOpen has to suit the
    // columns of this query too.
    Q_HistoricoAprovacao->AfterOpen = [this](db::TDataSet& d) { Q_TotalAfterOpen(d); };
    DBGrid11 = GradePagina(this, tbsHistoricoAprovacao, QStringLiteral("DBGrid11"),
                           CriaFonte(this, QStringLiteral("DS_HistoricoAprovacao"), Q_HistoricoAprovacao),
                           {{"DESCRICAO_TIPO", "Tipo", 110}, {"USUARIO", "Usuário", 110}, {"DATA", "Data", 130},
                            {"OBSERVACAO", "Observação", 400}});
    // Reads how many approvals are needed. With no company given, null or 0, the rows of all
    // companies qualify and the highest number wins: 1 and 3 give 3. A row with an empty number
    // counts as 1. MAX always returns one record, but its value is null when no row qualifies.
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        R"(SELECT /*PRG #4044*/ MAX(NVL(QTDE_APROVACAO_FINANCEIRA, 1)) QTDE_APROVACAO_FINANCEIRA
  FROM NORIX_FIN.PARAMETROS
 WHERE CODIGO_EMPRESA = :codigo_empresa OR NVL(:codigo_empresa, 0) = 0)"));
    // The type is declared because the company may be null, and a null value alone does not tell
    // the database what type to bind.
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->DataType = db::ftFloat;
}

// Builds the page for a title born from a conversion: the conversion's data above, the titles
// converted in the middle and the titles they became at the bottom. Origin and destination come
// from one SQL text and share one column list.
void TF_Titulo_Pagar_Detalhe::CriaPaginaConversao()
{
    tbs_Conversao = CriaAba(this, PageControl1, QStringLiteral("tbs_Conversao"), QStringLiteral("Conversão"));
    // Finds the conversion that has this title as its destination. It supplies
    // SEQUENCIAL_CONVERSAO, which the other two queries take as their parameter, so it has to be
    // read before them.
    Q_Conversao = CriaQuery(this, QStringLiteral("Q_Conversao"), QStringLiteral(R"(SELECT /*PRG #4044*/ * FROM NORIX_FIN.ITEM_CONVERSAO_PAGAR WHERE SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO_PAGAR)"));
    // The four markers are the only differences between the two lists: DISTINCT or nothing, the
    // value shown, the column that leads to the title, and an extra condition. A column added here
    // reaches both queries at once.
    const QString conversao = QStringLiteral(R"(SELECT /*PRG #4044*/ %1 C.SEQUENCIAL_CONVERSAO, C.DATA, C.VALOR VALOR_CONVERSAO,
       T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, ET.CODIGO_ESPECIE, T.NUMERO_TITULO,
       T.DATA_EMISSAO, T.DATA_VENCIMENTO, %2 VALOR
  FROM NORIX_FIN.ITEM_CONVERSAO_PAGAR I
  JOIN NORIX_FIN.CONVERSAO_TITULO_PAGAR C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO
  JOIN NORIX_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.%3
  JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO%4
 ORDER BY T.SEQUENCIAL_TITULO_PAGAR)");
    // Origins show I.VALOR, the part of each title that went into the conversion, which may be
    // less than the title's own value. The extra condition keeps to titles of the conversion's
    // company.
    Q_ConversaoOrigem = CriaQuery(this, QStringLiteral("Q_ConversaoOrigem"),
                                  conversao.arg(QString(), QStringLiteral("I.VALOR"), QStringLiteral("SEQUENCIAL_TITULO_ORIGEM"),
                                                QStringLiteral("\n   AND T.CODIGO_EMPRESA = C.CODIGO_EMPRESA")));
    // Each item pairs an origin with a destination, so one destination fed by three origins would
    // come three times; DISTINCT leaves it once. This works because the value is T.VALOR, equal in
    // the three rows. With I.VALOR the rows could differ and would be repeated.
    Q_ConversaoDestino = CriaQuery(this, QStringLiteral("Q_ConversaoDestino"),
                                   conversao.arg(QStringLiteral("DISTINCT"), QStringLiteral("T.VALOR"),
                                                 QStringLiteral("SEQUENCIAL_TITULO_DESTINO"), QString()));
    Q_ConversaoOrigem->AfterOpen = [this](db::TDataSet& d) { Q_ConversaoOrigemAfterOpen(d); };
    Q_ConversaoDestino->AfterOpen = [this](db::TDataSet& d) { Q_ConversaoDestinoAfterOpen(d); };
    // The destination source also feeds the conversion's data at the top; those columns are the
    // same in all rows, so it does not matter which one is current.
    auto* destino = CriaFonte(this, QStringLiteral("DS_ConversaoDestino"), Q_ConversaoDestino);
    auto* topo = CriaPainel(this, tbs_Conversao, QStringLiteral("Panel_Conversao"), ui::alTop, 44);
    int left = 6;
    // The names get the prefix Lb_Conversao_ or DBEdit_Conversao_, since a plain name such as
    // DBEdit_DATA could clash with a field of another page in the same window.
    for (const auto& [campo, legenda] :
         {std::pair{"SEQUENCIAL_CONVERSAO", "Conversão"}, {"DATA", "Data"}, {"VALOR_CONVERSAO", "Valor"}}) {
        CriaLabel(this, topo, QStringLiteral("Lb_Conversao_") + QLatin1String(campo), QString::fromUtf8(legenda), left, 2);
        Mostrador(this, topo, QStringLiteral("DBEdit_Conversao_") + QLatin1String(campo), destino, QLatin1String(campo),
                  left, 18, 110);
        left += 118;
    }
    // Used for both grids below. The named list keeps its elements alive until the end of the
    // function, and GradePagina only reads it during the call.
    const std::initializer_list<ColunaPagina> colunas = {
        {"CODIGO_EMPRESA_LOCAL", "Local", 45}, {"CODIGO_EMPRESA", "Empresa", 55},
        {"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, {"CODIGO_ESPECIE", "Esp", 40}, {"NUMERO_TITULO", "Número Título", 110},
        {"DATA_EMISSAO", "Emissão", 80}, {"DATA_VENCIMENTO", "Vencimento", 80}, {"VALOR", "Valor", 90}};
    auto* baixo = CriaPainel(this, tbs_Conversao, QStringLiteral("Panel_ConversaoDestino"), ui::alBottom, 150);
    dbg_Destino = GradePagina(this, baixo, QStringLiteral("dbg_Destino"), destino, colunas);
    dbg_Origem = GradePagina(this, tbs_Conversao, QStringLiteral("dbg_Origem"),
                             CriaFonte(this, QStringLiteral("DS_ConversaoOrigem"), Q_ConversaoOrigem), colunas);
    // Each grid has its own drawing handler, so origins and destinations can be marked by
    // different rules.
    dbg_Origem->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        dbg_OrigemDrawColumnCell(s, r, dc, c, st);
    };
    dbg_Destino->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        dbg_DestinoDrawColumnCell(s, r, dc, c, st);
    };
}

// Builds the list of advances used to pay this title, with their sum at the foot. It is the other
// side of the "Tipo Baixa" list, which starts from the advance.
void TF_Titulo_Pagar_Detalhe::CriaPaginaTitulosAdiantamento()
{
    tabTitulosAdiantamento = CriaAba(this, PageControl1, QStringLiteral("tabTitulosAdiantamento"),
                                     QStringLiteral("Títulos de Adiantamento"));
    // VALOR is the whole advance and VALOR_PAGO the part used for this title. TOTAL_PAGO is worked
    // out in a subquery and repeated on each row: with parts of 300 and 200, both rows carry 500.
    // The parameter appears twice under one name and is set once.
    Q_TitulosAdiantamento = CriaQuery(this, QStringLiteral("Q_TitulosAdiantamento"), QStringLiteral(R"(SELECT /*PRG #4044*/ A.SEQUENCIAL_TITULO_PAGAR, A.NUMERO_TITULO, A.VALOR, A.DATA_BAIXA, A.CODIGO_FORNECEDOR,
       F.RAZAO_SOCIAL, P.VALOR_PAGO,
       (SELECT SUM(P2.VALOR_PAGO) FROM NORIX_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P2
         WHERE P2.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR) TOTAL_PAGO
  FROM NORIX_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P
  JOIN NORIX_FIN.TITULO_PAGAR A ON A.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_ADIANTAMENTO
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR
 WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY A.SEQUENCIAL_TITULO_PAGAR)"));
    Q_TitulosAdiantamento->AfterOpen = [this](db::TDataSet& d) { Q_TitulosAdiantamentoAfterOpen(d); };
    auto* fonte = CriaFonte(this, QStringLiteral("DS_TitulosAdiantamento"), Q_TitulosAdiantamento);
    auto* baixo = CriaPainel(this, tabTitulosAdiantamento, QStringLiteral("Panel_TitulosAdiantamento"), ui::alBottom, 30);
    CriaLabel(this, baixo, QStringLiteral("Lb_TotalPago"), QStringLiteral("Total Pago"), 500, 8);
    // Since the total is the same on each row, the display stays steady while the user moves
    // through the grid. With no advances there is no row, and it stays blank instead of showing 0.
    Mostrador(this, baixo, QStringLiteral("DBEdit_TotalPago"), fonte, QStringLiteral("TOTAL_PAGO"), 570, 4, 110);
    DBGrid9 = GradePagina(this, tabTitulosAdiantamento, QStringLiteral("DBGrid9"), fonte,
                          {{"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, {"NUMERO_TITULO", "Número Título", 110},
                           {"VALOR", "Valor Título", 90}, {"DATA_BAIXA", "Data Baixa", 80},
                           {"RAZAO_SOCIAL", "Fornecedor", 250}, {"VALOR_PAGO", "Valor Pago", 90}});
}
