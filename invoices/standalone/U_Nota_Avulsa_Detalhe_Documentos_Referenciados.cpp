/*
 * Picks the documents an outgoing invoice refers to and inserts one reference row for each. The
 * radio buttons switch between a filtered list of the system's invoices, ticked in a grid, and a
 * panel where another issuer's access key is typed. The caller must set vSeqeuncialNotaSaida
 * before showing the window, because the opening lookup, the search, the duplicate check and the
 * insert all use it. Confirming gathers the ticked rows or the typed key into a single transaction
 * and closes the window only once that is committed; a refusal leaves it open.
 */
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Documentos_Referenciados.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/RotinasDigitos.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/Transaction.h"

using namespace U_NORIX;

TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::TF_Nota_Avulsa_Detalhe_Documentos_Referenciados(core::TComponent* owner)
    : TF_Consult_Form(owner)
{
    using Self = TF_Nota_Avulsa_Detalhe_Documentos_Referenciados;
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe_Documentos_Referenciados"));
    SetCaption(QStringLiteral("Detalhes da Nota Fiscal de Saída Manual - Documentos Referenciados"));
    SetClientWidth(780);
    SetClientHeight(460);
    // These buttons come from the base form and have no part in a picker, which gets its own three
    // below.
    for (ui::TSpeedButton* b : {B_Sair, b_detalhe, b_imprime})
        b->SetVisible(false);
    blocaliza = CriaBotao(this, ToolBar1, QStringLiteral("blocaliza"), QStringLiteral("&Localizar"),
                          QStringLiteral("Localiza os documentos"), 70, 26);
    bConfirmar = CriaBotao(this, ToolBar1, QStringLiteral("bConfirmar"), QStringLiteral("&Confirmar"),
                           QStringLiteral("Referencia os documentos escolhidos"), 70, 26);
    bCancelar = CriaBotao(this, ToolBar1, QStringLiteral("bCancelar"), QStringLiteral("C&ancelar"),
                          QStringLiteral("Fecha sem referenciar"), 70, 26);

    PnlTipo = CriaPainel(this, this, QStringLiteral("PnlTipo"), ui::alTop, 32);
    const auto radio = [&](const char* nome, const char* titulo, int left) {
        auto* r = CriaComponente<ui::TRadioButton>(this, PnlTipo, QLatin1String(nome));
        r->SetCaption(QString::fromUtf8(titulo));
        r->SetBounds(left, 6, 90, 20);
        return r;
    };
    RBNotaEntrada = radio("RBNotaEntrada", "Entrada", 8);
    RBNotaSaida = radio("RBNotaSaida", "Saída", 100);
    rdbTerceiro = radio("rdbTerceiro", "Terceiro", 192);
    // The click handlers are attached at the end of the constructor, so setting the initial choice
    // cannot start a search while the filters and the query do not exist yet.
    RBNotaSaida->SetChecked(true);

    PnlFiltros = CriaPainel(this, this, QStringLiteral("PnlFiltros"), ui::alTop, 52);
    CriaLabel(this, PnlFiltros, QStringLiteral("Label1"), QStringLiteral("Categoria"), 8, 4);
    EdtCategora = CriaComponente<ui::TEdit>(this, PnlFiltros, QStringLiteral("EdtCategora"));
    EdtCategora->SetBounds(8, 20, 60, 21);
    // 0 stands for all categories, both in the label and in the query's :CATEGORIA test.
    EdtCategora->SetText(QStringLiteral("0"));
    BCategoria = CriaBotaoPesquisa(this, PnlFiltros, QStringLiteral("BCategoria"), 70, 20);
    LblCategoria = CriaLabel(this, PnlFiltros, QStringLiteral("LblCategoria"), QStringLiteral("<Todas>"), 96, 24);
    CriaLabel(this, PnlFiltros, QStringLiteral("Label2"), QStringLiteral("Entidade"), 260, 4);
    EdtEntidade = CriaComponente<ui::TEdit>(this, PnlFiltros, QStringLiteral("EdtEntidade"));
    EdtEntidade->SetBounds(260, 20, 70, 21);
    BEntidade = CriaBotaoPesquisa(this, PnlFiltros, QStringLiteral("BEntidade"), 332, 20);
    LblEntidade = CriaLabel(this, PnlFiltros, QStringLiteral("LblEntidade"), QString(), 358, 24);
    CriaLabel(this, PnlFiltros, QStringLiteral("Label3"), QStringLiteral("Emissão"), 560, 4);
    EdtDataEmissaoInicial = CriaDateEdit<ui::TDateEdit>(this, PnlFiltros, QStringLiteral("EdtDataEmissaoInicial"), 560, 20, 95);
    EdtDataEmissaoFinal = CriaDateEdit<ui::TDateEdit>(this, PnlFiltros, QStringLiteral("EdtDataEmissaoFinal"), 665, 20, 95);

    pnlChave = CriaPainel(this, this, QStringLiteral("pnlChave"), ui::alTop, 52);
    CriaLabel(this, pnlChave, QStringLiteral("Label4"), QStringLiteral("Chave Acesso"), 8, 4);
    edtChaveAcesso = CriaComponente<ui::TEdit>(this, pnlChave, QStringLiteral("edtChaveAcesso"));
    edtChaveAcesso->SetBounds(8, 20, 360, 21);

    // Lists the invoices whose recipient is the chosen entity, incoming or outgoing. NOT EXISTS
    // leaves out those this invoice already references, and the last condition keeps an outgoing
    // invoice from being offered as a reference to itself; NVL lets through those with no
    // SEQUENCIAL_NOTA. SELECIONAR is a constant 0, so each search starts with nothing ticked.
    Q_Documentos = CriaQuery(this, QStringLiteral("Q_Documentos"), QStringLiteral(
        R"(SELECT /*PRG#4486*/ 0 SELECIONAR, DECODE(NF.TIPO_DOCUMENTO, 0, 'Entrada', 'Saída') TIPO_DOCUMENTO, M.CODIGO,
       NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO, NF.CATEGORIA, NF.DATA_EMISSAO, NF.CHAVE_ACESSO, NF.VALOR_TOTAL,
       NF.ID_NOTA_FISCAL
  FROM NORIX_NFE.NOTA_FISCAL NF
  JOIN NORIX_VEN.ENTIDADE E ON E.ID_ENTIDADE = NF.ID_ENTIDADE_DEST
  LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = NF.ID_MODELO_DOCUMENTO_EFD
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
   AND (:CATEGORIA = 0 OR NF.CATEGORIA = :CATEGORIA)
   AND NF.TIPO_DOCUMENTO = :TIPO_DOCUMENTO
   AND TRUNC(NF.DATA_EMISSAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS D WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
                      AND D.ID_NOTA_FISCAL_REFERENCIADA = NF.ID_NOTA_FISCAL)
   AND (NF.TIPO_DOCUMENTO = 0 OR NVL(NF.SEQUENCIAL_NOTA, 0) <> :SEQUENCIAL_NOTA_SAIDA)
 ORDER BY NF.DATA_EMISSAO, NF.ID_NOTA_FISCAL)"));
    // Ticks stay in the window: nothing of the list is ever written back.
    Q_Documentos->CachedUpdates = true;
    DS_Documentos = CriaFonte(this, QStringLiteral("DS_Documentos"), Q_Documentos);
    // One statement serves both kinds of reference: Insere passes either the invoice id or the key
    // and leaves the other null.
    Q_InsereDocumentos = CriaQuery(this, QStringLiteral("Q_InsereDocumentos"), QStringLiteral(
        R"(BEGIN
  INSERT /*PRG#4486*/ INTO NORIX_MAT.NOTA_SAIDA_DOCUMENTOS (ID_NOTA_SAIDA_DOCUMENTOS, SEQUENCIAL_NOTA_SAIDA,
    ID_NOTA_FISCAL_REFERENCIADA, CHAVE_ACESSO)
  VALUES (:ID_NOTA_SAIDA_DOCUMENTOS, :SEQUENCIAL_NOTA_SAIDA, :ID_NOTA_FISCAL_REFERENCIADA, :CHAVE_ACESSO);
END;)"));

    cxGrid1 = CriaComponente<ui::TcxGrid>(this, this, QStringLiteral("cxGrid1"));
    cxGrid1->SetAlign(ui::alClient);
    cxGrid1DBTableView1 = CriaComponente<ui::TcxGridDBTableView>(this, nullptr, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->AddLevel()->SetGridView(cxGrid1DBTableView1);
    cxGrid1DBTableView1->DataController()->SetDataSource(DS_Documentos);
    // Each field gets a column named after the view and the field, such as
    // cxGrid1DBTableView1SERIE. ID_NOTA_FISCAL has no column, yet the query must keep returning it
    // because bConfirmarClick reads it from the ticked rows.
    for (auto [campo, titulo, largura] :
         {std::tuple{"SELECIONAR", "", 24}, {"ESPECIE", "Espécie", 60}, {"SERIE", "Série", 45},
          {"NUMERO_DOCUMENTO", "Documento", 80}, {"CATEGORIA", "Categoria", 70}, {"DATA_EMISSAO", "Emissão", 80},
          {"CHAVE_ACESSO", "Chave de Acesso", 320}}) {
        ui::TcxGridDBColumn* c = CriaColunaVisao(cxGrid1DBTableView1, QStringLiteral("cxGrid1DBTableView1") + QLatin1String(campo),
                                                 QLatin1String(campo), QString::fromUtf8(titulo), largura);
        // Only the tick can be changed; the other columns just show the invoice.
        c->Editing = QLatin1String(campo) == QLatin1String("SELECIONAR");
        if (c->Editing)
            c->SetCheckBoxProperties();
    }

    RBNotaEntrada->OnClick = ui::Method(this, &Self::RBNotaEntradaClick);
    RBNotaSaida->OnClick = ui::Method(this, &Self::RBNotaSaidaClick);
    rdbTerceiro->OnClick = ui::Method(this, &Self::rdbTerceiroClick);
    BCategoria->OnClick = ui::Method(this, &Self::BCategoriaClick);
    EdtCategora->OnExit = ui::Method(this, &Self::EdtCategoraExit);
    BEntidade->OnClick = ui::Method(this, &Self::BEntidadeClick);
    EdtEntidade->OnExit = ui::Method(this, &Self::EdtEntidadeExit);
    blocaliza->OnClick = ui::Method(this, &Self::blocalizaClick);
    bConfirmar->OnClick = ui::Method(this, &Self::bConfirmarClick);
    bCancelar->OnClick = [this](core::TObject*) { Close(); };
}

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::FormShow(core::TObject* Sender)
{
    TF_Consult_Form::FormShow(Sender);
    const core::TDateTime hoje = DataHoraServidor().dateOnly();
    // Dates count in days and the query includes both ends, so a server date of 45030 gives 45000
    // to 45030, which is 31 dates. Using the server's clock keeps the range independent of the
    // workstation's.
    EdtDataEmissaoInicial->SetDate(core::TDateTime(hoje.value - 30));
    EdtDataEmissaoFinal->SetDate(hoje);
    // The filter is on entity codes: the customer's entity's code, its customer code when it has none.
    auto q = nota_avulsa::Comando(QStringLiteral(R"(SELECT /*PRG#4486*/ NVL(E.CODIGO_ENTIDADE, N.CODIGO_CLIENTE)
  FROM NORIX_MAT.NOTA_SAIDA N
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA)"));
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(vSeqeuncialNotaSaida);
    q->Open();
    // When the invoice row is not found the entity is left blank, and the user has to supply one
    // before searching.
    EdtEntidade->SetText(q->IsEmpty() ? QString() : q->Fields(0)->AsString());
    // Text set by code does not pass through the field's exit, so the handler is called directly
    // to bring the name beside it up to date.
    EdtEntidadeExit(EdtEntidade);
    ExibePainelChave(false);
}

// The key panel and the filters with their grid are alternatives: showing one side hides and
// disables the other, so that hidden controls cannot take the focus.
void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::ExibePainelChave(bool flag)
{
    pnlChave->SetEnabled(flag);
    pnlChave->SetVisible(flag);
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{PnlFiltros, cxGrid1}) {
        c->SetEnabled(!flag);
        c->SetVisible(!flag);
    }
}

// Goes through the exit handler so that the label returns to "<Todas>" together with the code.
void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::LimpaCategoria()
{
    EdtCategora->SetText(QStringLiteral("0"));
    EdtCategoraExit(EdtCategora);
}

// Shared by "Entrada" and "Saída"; the radio buttons, not Sender, tell the search which is meant.
// The category is reset before searching because each kind has its own category table, and a code
// kept from one would filter the other by an unrelated category.
void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::RBNotaEntradaClick(core::TObject* Sender)
{
    ExibePainelChave(false);
    LimpaCategoria();
    blocalizaClick(blocaliza);
}

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::RBNotaSaidaClick(core::TObject* Sender)
{
    RBNotaEntradaClick(Sender);
}

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::rdbTerceiroClick(core::TObject* Sender)
{
    // The list is only hidden here and keeps its rows and ticks; bConfirmarClick deals with them
    // by searching again.
    ExibePainelChave(true);
}

namespace {

// The category table of the chosen kind: incoming categories for "Entrada", order categories else.
std::pair<QString, QString> TabelaCategoria(bool entrada)
{
    // The pair is the table and its key column. Both callers also read DESCRICAO, so a table added
    // here needs that column too.
    return entrada ? std::pair{QStringLiteral("NORIX_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")}
                   : std::pair{QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")};
}

} // namespace

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::EdtCategoraExit(core::TObject* Sender)
{
    const QString texto = EdtCategora->Text().trimmed();
    // A blank field is written back as "0", which keeps it convertible to a number when the search
    // reads it.
    if (texto.isEmpty() || texto == QLatin1String("0")) {
        LblCategoria->SetCaption(QStringLiteral("<Todas>"));
        EdtCategora->SetText(QStringLiteral("0"));
        return;
    }
    const auto [tabela, chave] = TabelaCategoria(RBNotaEntrada->Checked());
    LblCategoria->SetCaption(BuscaValorCampo(tabela, QStringLiteral("DESCRICAO"), chave, QString(), texto).toString());
}

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::BCategoriaClick(core::TObject* Sender)
{
    nota_avulsa::Foca(EdtCategora);
    const auto [tabela, chave] = TabelaCategoria(RBNotaEntrada->Checked());
    // The key column fills %1 twice, as the code shown and as the sort order; the table fills %2.
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG#4486*/ %1 \"Código\", DESCRICAO \"Descrição\" FROM %2 ORDER BY %1").arg(chave, tabela),
        1, 2, 3, pgWordSearch);
    // No choice leaves the code and its label as they were.
    if (v.isNull() || !v.isValid())
        return;
    EdtCategora->SetText(v.toString());
    EdtCategoraExit(EdtCategora);
}

// Refreshes only the name beside the code. It does not search, so the list keeps showing the
// previous entity until the next search.
void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::EdtEntidadeExit(core::TObject* Sender)
{
    const QString texto = EdtEntidade->Text().trimmed();
    LblEntidade->SetCaption(texto.isEmpty() ? QString()
                                            : BuscaValorCampo(QStringLiteral("NORIX_VEN.ENTIDADE"), QStringLiteral("NOME"),
                                                              QStringLiteral("CODIGO_ENTIDADE"), QString(), texto)
                                                  .toString());
}

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::BEntidadeClick(core::TObject* Sender)
{
    nota_avulsa::Foca(EdtEntidade);
    // The search window offers only entities that are a supplier or a customer. A code typed by
    // hand is looked up among all entities instead.
    const QVariant v = F_PesquisaGlobal5->Open(QStringLiteral(
        R"(SELECT /*PRG#4486*/ E.CODIGO_ENTIDADE "Código", E.NOME "Razão Social" FROM NORIX_VEN.ENTIDADE E
 WHERE EXISTS (SELECT 1 FROM NORIX_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = E.ID_ENTIDADE)
    OR EXISTS (SELECT 1 FROM NORIX_FIN.CLIENTE C WHERE C.ID_ENTIDADE = E.ID_ENTIDADE))"),
        1, 2, 3, pgWordSearch);
    if (v.isNull() || !v.isValid())
        return;
    EdtEntidade->SetText(v.toString());
    EdtEntidadeExit(EdtEntidade);
}

// Runs the list query with the filters as they stand, for the search button, the radio buttons and
// bConfirmarClick. Closing comes first, so ticks made on the previous list are lost.
void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::blocalizaClick(core::TObject* Sender)
{
    const auto numero = [](ui::TEdit* e) {
        bool ok = false;
        const double v = e->Text().trimmed().toDouble(&ok);
        // A blank or non-numeric code raises the error instead of being read as 0, which for the
        // category would mean "all". By then the old list is already closed and no new one opens.
        if (!ok)
            throw core::EConvertError(QStringLiteral("'%1' não é um número válido").arg(e->Text()));
        return v;
    };
    Q_Documentos->Close();
    Q_Documentos->ParamByName(QStringLiteral("CODIGO_ENTIDADE"))->SetAsFloat(numero(EdtEntidade));
    Q_Documentos->ParamByName(QStringLiteral("CATEGORIA"))->SetAsFloat(numero(EdtCategora));
    // Incoming is 0 and outgoing 1, as in the query. The 2 sent for "Terceiro" equals neither, so
    // a search in that mode returns no incoming or outgoing invoice of those codes.
    Q_Documentos->ParamByName(QStringLiteral("TIPO_DOCUMENTO"))
        ->SetAsInteger(RBNotaEntrada->Checked() ? 0 : RBNotaSaida->Checked() ? 1 : 2);
    Q_Documentos->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDateTime(EdtDataEmissaoInicial->Date().dateOnly());
    Q_Documentos->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDateTime(EdtDataEmissaoFinal->Date().dateOnly());
    Q_Documentos->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetAsFloat(vSeqeuncialNotaSaida);
    Q_Documentos->Open();
}

// Writes one reference row inside the transaction its caller has open and commits nothing itself.
// Exactly one of the two arguments carries a value in each call from bConfirmarClick. The row id
// comes from a database sequence, so a rolled back insert leaves a gap in the numbers.
void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::Insere(const QVariant& notaFiscal, const QVariant& chave)
{
    Q_InsereDocumentos->ParamByName(QStringLiteral("ID_NOTA_SAIDA_DOCUMENTOS"))
        ->SetAsFloat(ProximaSequencia(QStringLiteral("norix_mat.sq_nota_saida_documento")));
    Q_InsereDocumentos->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetAsFloat(vSeqeuncialNotaSaida);
    db::TParam* nf = Q_InsereDocumentos->ParamByName(QStringLiteral("ID_NOTA_FISCAL_REFERENCIADA"));
    // One of the two values is null on each call and a null carries no type of its own, so the
    // parameter types are stated before the values are set.
    nf->DataType = db::ftFloat;
    nf->SetValue(notaFiscal);
    db::TParam* c = Q_InsereDocumentos->ParamByName(QStringLiteral("CHAVE_ACESSO"));
    c->DataType = db::ftString;
    c->SetValue(chave);
    Q_InsereDocumentos->ExecSQL();
}

// Another issuer's key is an NF-e's: 44 digits whose last is the modulus-11 digit of the others,
// and not referenced by this invoice already.
QString TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::RecusaChave(const QString& chave)
{
    // The length is checked first because the later steps take the first 43 characters and the one
    // at index 43.
    if (chave.size() != 44)
        return QStringLiteral("Chave de Acesso deve possuir 44 dígitos");
    // Comparing with '0' and '9' admits ASCII digits only, where QChar::isDigit would also accept
    // those of other scripts.
    for (QChar c : chave)
        if (c < u'0' || c > u'9')
            return QStringLiteral("Chave de Acesso deve conter somente números");
    // left(43) holds positions 0 to 42, and the digit computed from them has to equal the last
    // one, at index 43.
    if (Rotinas::DigitoVerificador(chave.left(43), 11) != chave.at(43).digitValue())
        return QStringLiteral("Chave de Acesso inválida: dígito verificador não confere");
    // A document can already be referenced in two ways: by a row holding the same key, or by a row
    // pointing at a system invoice that has this key. Either one counts.
    auto q = nota_avulsa::Comando(QStringLiteral(
        R"(SELECT /*PRG#4486*/ COUNT(*) FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS D
 WHERE D.SEQUENCIAL_NOTA_SAIDA = :NOTA
   AND (D.CHAVE_ACESSO = :CHAVE
        OR D.ID_NOTA_FISCAL_REFERENCIADA IN (SELECT NF.ID_NOTA_FISCAL FROM NORIX_NFE.NOTA_FISCAL NF WHERE NF.CHAVE_ACESSO = :CHAVE)))"));
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(vSeqeuncialNotaSaida);
    q->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
    q->Open();
    if (q->Fields(0)->AsInteger() > 0)
        return QStringLiteral("Chave de Acesso já referenciada nesta nota");
    // An empty text means the key is accepted; bConfirmarClick shows any other text and inserts
    // nothing.
    return {};
}

void TF_Nota_Avulsa_Detalhe_Documentos_Referenciados::bConfirmarClick(core::TObject* Sender)
{
    // Leaving without Commit undoes every row inserted here, refused or failed alike.
    db::Transaction transacao(*Q_InsereDocumentos->Database());
    try {
        const bool terceiro = rdbTerceiro->Checked();
        // Replaces the hidden list before it is walked, using type 2, so that ticks left from
        // "Entrada" or "Saída" are not inserted along with the typed key.
        if (terceiro)
            blocalizaClick(blocaliza);
        int inseridos = 0;
        // A tick just made may still be in an unposted edit; posting it makes it part of the row
        // before the walk starts.
        if (Q_Documentos->State() == db::dsEdit)
            Q_Documentos->Post();
        Q_Documentos->First();
        while (!Q_Documentos->Eof()) {
            if (Q_Documentos->FieldByName(QStringLiteral("SELECIONAR"))->AsInteger() == 1) {
                // A system invoice is referenced by its id alone; the null leaves the key column
                // empty.
                Insere(Q_Documentos->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value(), QVariant());
                ++inseridos;
            }
            Q_Documentos->Next();
        }
        if (terceiro) {
            const QString chave = edtChaveAcesso->Text().trimmed();
            // The returns from here on skip Commit and leave the window open, so the user can
            // correct the key and confirm again.
            if (chave.isEmpty()) {
                ui::MessageDlg(QStringLiteral("Informe uma chave de acesso para Confirmar a Inserção de Documentos "
                                              "Referenciados"),
                               ui::mtWarning, {ui::mbOK});
                return;
            }
            const QString recusa = RecusaChave(chave);
            if (!recusa.isEmpty()) {
                ui::MessageDlg(recusa, ui::mtWarning, {ui::mbOK});
                return;
            }
            Insere(QVariant(), chave);
            ++inseridos;
        }
        // Only the list can end with a count of 0, since in "Terceiro" mode a missing or refused
        // key has already returned above.
        if (inseridos == 0) {
            ui::MessageDlg(QStringLiteral("Selecione ao menos um documento para Confirmar a Inserção de Documentos "
                                          "Referenciados"),
                           ui::mtWarning, {ui::mbOK});
            return;
        }
        // Close comes after Commit, so if the commit fails the window stays open and the handler
        // below reports it.
        transacao.Commit();
        Close();
    } catch (const core::EAbort&) {
        // A silent abort is passed on without a message. This handler has to stand before the
        // general one, which would show the abort as an error.
        throw;
    } catch (const std::exception& e) {
        // Undoing the work before showing the message keeps the transaction from staying open,
        // with its locks, while the user reads it.
        transacao.Rollback();
        // The framework's exceptions carry their text as a QString; for other exceptions what() is
        // read as UTF-8.
        const auto* nossa = dynamic_cast<const core::Exception*>(&e);
        ui::MessageDlg(QStringLiteral("Problemas ao Inserir Documentos Referenciados\r")
                           + (nossa ? nossa->message() : QString::fromUtf8(e.what())),
                       ui::mtError, {ui::mbOK});
    }
}
