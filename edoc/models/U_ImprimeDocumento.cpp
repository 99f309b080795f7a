/*
 * Turns a model number into a printed or previewed document. Leaving the number field loads the
 * model and builds a row of controls for each shown parameter, named after the parameter, and that
 * name is how values are found again later. A run rebuilds dados_, copies the controls' values
 * into its queries, and then takes the report path or the office path by the model's TIPO.
 * AntigoDocumento holds the number the window was last loaded for, and the queries here take their
 * id from it, so edtDocumentoExit has to run before anything that reads it. The runs without the
 * window fill the same controls and go through the same click handler.
 */
#include "edoc/models/U_ImprimeDocumento.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include "edoc/templates/DadosModelo.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RxControls.h"

TF_ImprimeDocumento* F_ImprimeDocumento = nullptr;

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
// Heights with no parameter rows, for the group box and the whole window. removeControles returns
// to both, and criaControles grows from them.
constexpr int kAlturaVazia = 25;
constexpr int kAlturaJanela = 145;

int alturaTela()
{
    // With no primary screen 768 is assumed, so criaControles still has a limit for the window's
    // height.
    const QScreen* tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry().height() : 768;
}

// The search dialog over `sql`; `liga`, when given, sets the statement's parameters each time the
// dialog opens it (also for each search typed in it).
QVariant pesquisa(const QString& sql, int padrao, int operador, const std::function<void(db::TQuery*)>& liga = {})
{
    // The search form is created on first use and then kept in its global, so its query and the
    // handlers on it outlive this call.
    if (!F_PesquisaGlobal5)
        ui::Application->CreateForm(F_PesquisaGlobal5);
    db::TQuery* consulta = F_PesquisaGlobal5->Query;
    // The handler found here is put back on both ways out. If `liga` stayed on the shared query, a
    // later search would call into the window it captured, which may be gone by then.
    const auto anterior = consulta->BeforeOpen;
    if (liga)
        consulta->BeforeOpen = [consulta, liga](db::TDataSet&) { liga(consulta); };
    try {
        QVariant escolhido = F_PesquisaGlobal5->Open(sql, 1, padrao, operador, pgWordSearch);
        consulta->BeforeOpen = anterior;
        return escolhido;
    } catch (...) {
        consulta->BeforeOpen = anterior;
        throw;
    }
}

} // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(core::TComponent* owner) : TF_Print_Form5(owner)
{
    SetName(QStringLiteral("F_ImprimeDocumento"));
    SetCaption(QStringLiteral("Impressão de Documentos"));
    SetClientWidth(460);
    SetHeight(kAlturaJanela);
    Label1 = CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Documento"), 8, 60);
    edtDocumento = CriaComponente<ui::TEdit>(this, this, QStringLiteral("edtDocumento"));
    edtDocumento->SetBounds(76, 56, 70, 21);
    btnDocumento = CriaBotaoPesquisa(this, this, QStringLiteral("btnDocumento"), 148, 56);
    lblDocumento = CriaLabel(this, this, QStringLiteral("lblDocumento"), QStringLiteral("<Nenhum>"), 174, 60);
    gbParametros = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("gbParametros"));
    gbParametros->SetText(QStringLiteral("Parâmetros"));
    gbParametros->SetAlign(ui::alBottom);
    gbParametros->SetHeight(kAlturaVazia);
    Q_Reports = CriaQuery(this, QStringLiteral("Q_Reports"), QStringLiteral(
        "SELECT * FROM NORIX.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO"));
    // The model's type gets the alias TIPO_MODELO because P.* already brings a TIPO, the
    // parameter's own, which criaControles reads. NVL makes a parameter with no internal mark
    // count as a shown one. Internal ones get no control, but montaDados still sets their type.
    qryParametros = CriaQuery(this, QStringLiteral("qryParametros"), QStringLiteral(R"(SELECT M.TIPO TIPO_MODELO, P.*
  FROM NORIX.MODELO_DOCUMENTO M, NORIX.MODELO_DOCUMENTO_PARAMETRO P
 WHERE P.ID_MODELO_DOCUMENTO = M.ID_MODELO_DOCUMENTO
   AND M.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
   AND NVL(P.PARAMETRO_INTERNO, 0) = 0
 ORDER BY P.ORDEM)"));
    edtDocumento->OnEnter = [this](core::TObject*) { NovoDocumento.clear(); };
    edtDocumento->OnChange = [this](core::TObject*) { NovoDocumento = edtDocumento->GetText(); };
    edtDocumento->OnExit = ui::Method(this, &TF_ImprimeDocumento::edtDocumentoExit);
    edtDocumento->OnKeyDown = [this](core::TObject* s, int& k, ui::TShiftState sh) { edtDocumentoKeyDown(s, k, sh); };
    btnDocumento->OnClick = ui::Method(this, &TF_ImprimeDocumento::btnDocumentoClick);
    DiretorioTemp = QDir::tempPath();
}

TF_ImprimeDocumento::~TF_ImprimeDocumento()
{
    // Closing the window: the model's data go with it.
    dados_.reset();
    // Cleared only when it points to this instance, so destroying a second one does not lose the
    // global form.
    if (F_ImprimeDocumento == this)
        F_ImprimeDocumento = nullptr;
}

// ---- the model number ----------------------------------------------------------------------------

void TF_ImprimeDocumento::btnDocumentoClick(core::TObject*)
{
    edtDocumento->SetFocus();
    // kModeloPermitido is a condition written for the alias M, so the table must keep that alias.
    // edtDocumentoExit applies the same condition to a typed number, so the list and the field
    // accept the same models.
    const QVariant escolhido = pesquisa(QStringLiteral(R"(SELECT M.ID_MODELO_DOCUMENTO "Código", M.DESCRICAO "Descrição"
  FROM NORIX.MODELO_DOCUMENTO M
 WHERE )") + QString::fromUtf8(modelos::kModeloPermitido), 1, 2);
    // A null result means nothing was chosen: the number and its parameter controls stay as they
    // were.
    if (escolhido.isNull())
        return;
    edtDocumento->SetText(escolhido.toString());
    // Called directly because setting the text does not leave the field. The real exit that comes
    // later finds the text equal to AntigoDocumento and does nothing.
    edtDocumentoExit(edtDocumento);
}

void TF_ImprimeDocumento::edtDocumentoKeyDown(core::TObject* Sender, int& Key, ui::TShiftState)
{
    // Loads the model before the key goes on to its usual effect. If the focus then moves, the
    // exit handler runs again with the same text and returns at once.
    if (Key == ui::VK_TAB || Key == ui::VK_RETURN)
        edtDocumentoExit(Sender);
}

// Loads the model whose number is in the field. It may be called at will, since an unchanged text
// returns at once and keeps what the user typed in the parameters. The texts are compared
// untrimmed: "12" after "12" does nothing, while "12 " rebuilds the controls with their defaults.
void TF_ImprimeDocumento::edtDocumentoExit(core::TObject*)
{
    const QString texto = edtDocumento->GetText();
    if (texto == AntigoDocumento)
        return;
    // From here the old model is dropped whatever the lookup says, so an empty or unknown number
    // leaves no controls of the previous one on the window.
    dados_.reset();
    // Stored before the lookup, so an unknown number is reported once and not again at each exit,
    // and criaControles finds its id here.
    AntigoDocumento = texto;
    removeControles();
    lblDocumento->SetCaption(QStringLiteral("<Nenhum>"));
    if (texto.trimmed().isEmpty())
        return;
    // The typed number is bound, never put into the statement.
    bool numero = false;
    // Text that is not a number skips the database and leaves the description null, ending in the
    // same warning as a number that was not found.
    const double id = texto.trimmed().toDouble(&numero);
    const QVariant descricao = numero ? U_NORIX::BuscaValorCampo(QStringLiteral("NORIX.MODELO_DOCUMENTO M"),
                                                                 QStringLiteral("M.DESCRICAO"),
                                                                 QStringLiteral("M.ID_MODELO_DOCUMENTO"),
                                                                 QString::fromUtf8(modelos::kModeloPermitido), id)
                                      : QVariant();
    if (descricao.isNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."), ui::mtWarning, {ui::mbOK});
        return;
    }
    lblDocumento->SetCaption(descricao.toString());
    criaControles();
}

void TF_ImprimeDocumento::removeControles()
{
    // The next model may use the same parameter names, and controls are found by name, so the old
    // ones must be gone before new ones are created.
    for (ui::TControl* c : controles_)
        delete c;
    // gravaListas and ligaParametros go by this list, so it must not keep pointers to deleted
    // controls.
    controles_.clear();
    gbParametros->SetHeight(kAlturaVazia);
    SetHeight(kAlturaJanela);
}

// ---- the parameter controls ----------------------------------------------------------------------

void TF_ImprimeDocumento::criaControles()
{
    // The parameter is changed with the query closed, and opening it again fetches the rows of the
    // new model. The number converts without a check because the lookup in edtDocumentoExit has
    // already accepted it.
    qryParametros->Close();
    qryParametros->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetValue(AntigoDocumento.trimmed().toDouble());
    qryParametros->Open();
    int topo = 25;
    // The group box grows for each row, the window only while it stays 70 pixels short of the
    // screen's available height. On a height of 768 the limit is 698: from 145, rows of 25 take
    // the window to 695 after 22 of them, and the 23rd no longer enlarges it.
    const auto cresce = [this](int pixels) {
        gbParametros->SetHeight(gbParametros->Height() + pixels);
        if (Height() + pixels <= alturaTela() - 70)
            SetHeight(Height() + pixels);
    };
    bool primeira = true;
    bool depoisDeLista = false;
    for (; !qryParametros->Eof(); qryParametros->Next()) {
        // The step down depends on the row above, so the flag is read before it is reset. An edit,
        // a list and another edit land at 25, 50 and 100.
        if (!primeira)
            topo += depoisDeLista ? 50 : 25;
        primeira = false;
        depoisDeLista = false;
        const QString nome = qryParametros->FieldByName(QStringLiteral("NOME"))->AsString().trimmed();
        // Compared in capitals, so "Numérico" and "NUMÉRICO" build the same control.
        const QString tipo = qryParametros->FieldByName(QStringLiteral("TIPO"))->AsString().toUpper();
        const int tamanho = qryParametros->FieldByName(QStringLiteral("TAMANHO"))->AsInteger();
        const int ordem = qryParametros->FieldByName(QStringLiteral("ORDEM"))->AsInteger();
        const bool comPesquisa = qryParametros->FieldByName(QStringLiteral("PESQUISA_DESCRICAO"))->AsInteger() == 1;
        cresce(25);
        ui::TLabel* rotulo = CriaLabel(this, gbParametros, QStringLiteral("lbl") + nome,
                                       qryParametros->FieldByName(QStringLiteral("LABEL"))->AsString(), 2, topo + 3);
        rotulo->SetAutoSize(false);
        rotulo->SetWidth(100);
        rotulo->SetAlignment(ui::taRightJustify);
        controles_ << rotulo;
        ui::TWinControl* controle = nullptr;
        if (tipo == QLatin1String("CARACTER") || tipo == QStringLiteral("NUMÉRICO")) {
            auto* e = CriaComponente<ui::TEdit>(this, gbParametros, nome);
            e->SetText(qryParametros->FieldByName(QStringLiteral("VALOR_DEFAULT"))->AsString());
            controle = e;
        } else if (tipo == QLatin1String("DATA")) {
            auto* d = CriaComponente<ui::TDateEdit>(this, gbParametros, nome);
            // A date starts at today; VALOR_DEFAULT is not read for it.
            d->SetDate(core::Date());
            controle = d;
        } else if (tipo == QLatin1String("LISTA DE VALORES")) {
            auto* m = CriaComponente<ui::TMemo>(this, gbParametros, nome);
            m->SetScrollBars(ui::ssVertical);
            m->SetHint(QStringLiteral("Pressione Ctrl+ENTER para adicionar itens"));
            m->SetShowHint(true);
            controle = m;
            depoisDeLista = true;
            // With the 25 already added for the row this makes 53 pixels, room for the 50 of the
            // memo.
            cresce(28);
        }
        // A type that is none of those above leaves a row with its label alone, and there is no
        // control to give the parameter a value.
        if (!controle)
            continue;
        controle->SetBounds(104, topo, tamanho > 0 ? tamanho : 120, depoisDeLista ? 50 : 21);
        // The Tag carries ORDEM, which gravaListas uses as the key for a list's lines.
        controle->SetTag(ordem);
        controles_ << controle;
        if (!comPesquisa)
            continue;
        // Placed after the control, which starts at 104: with a TAMANHO of 80 it ends at 184, the
        // button stands at 186 and the description at 211.
        ui::TSpeedButton* botao = CriaBotaoPesquisa(this, gbParametros, QStringLiteral("psq") + nome, 104 + tamanho + 2, topo);
        controles_ << botao;
        if (depoisDeLista) {
            // The handlers capture the name by value, as the loop's variables end with each turn,
            // and look the control up again when they run.
            botao->OnClick = [this, nome](core::TObject*) { pesquisaLista(nome); };
            controle->OnKeyDown = ui::ClickOnF3(botao);
        } else {
            ui::TLabel* descricao = CriaLabel(this, gbParametros, QStringLiteral("lblPsq") + nome, QString(), 104 + tamanho + 27, topo + 3);
            descricao->Font()->SetStyle(ui::fsBold);
            descricao->Font()->SetColor(ui::clNavy);
            controles_ << descricao;
            botao->OnClick = [this, nome](core::TObject*) { pesquisaDescricao(nome); };
            // A date with a lookup behaves as a code: its description on leaving it, its search on F3.
            controle->OnExit = [this, nome](core::TObject*) { preencheDescricao(nome); };
            controle->OnKeyDown = ui::ClickOnF3(botao);
        }
    }
}

// Returns the lookup statement stored for a parameter of the current model, its name matched in
// any case. An empty string means there is none, and the callers then search nothing.
QString TF_ImprimeDocumento::consultaPesquisa(const QString& nome) const
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_PesquisaParametro"), QStringLiteral(R"(SELECT Q.COMANDO_SQL
  FROM NORIX.MODELO_DOCUMENTO_QUERY Q, NORIX.MODELO_DOCUMENTO_PARAMETRO P
 WHERE Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY
   AND UPPER(P.NOME) = UPPER(:NOME)
   AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO)")));
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
    q->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetValue(AntigoDocumento.trimmed().toDouble());
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("COMANDO_SQL"))->AsString();
}

void TF_ImprimeDocumento::pesquisaDescricao(const QString& nome)
{
    const QString sql = consultaPesquisa(nome);
    auto* controle = Find<ui::TWinControl>(nome);
    if (sql.isEmpty() || !controle)
        return;
    // The binding runs at each opening, so a lookup whose statement has parameters named after
    // other rows is narrowed by what those rows hold at that moment.
    const QVariant escolhido = pesquisa(sql, 1, 2, [this](db::TQuery* q) { ligaParametros(q); });
    if (!escolhido.isNull()) {
        if (auto* e = dynamic_cast<ui::TEdit*>(controle)) {
            e->SetText(escolhido.toString());
            preencheDescricao(nome);
        } else if (auto* d = dynamic_cast<ui::TDateEdit*>(controle)) {
            // The first column may come back as a date value or as text, depending on the lookup's
            // statement, so both are accepted.
            if (escolhido.userType() == qMetaTypeId<core::TDateTime>())
                d->SetDate(escolhido.value<core::TDateTime>());
            else
                d->SetText(escolhido.toString());
            preencheDescricao(nome);
        }
    }
    // Focus returns to the control after a cancelled search too.
    controle->SetFocus();
}

void TF_ImprimeDocumento::preencheDescricao(const QString& nome)
{
    // The description label exists only for a parameter that has a lookup and is not a list, so
    // other names end here.
    auto* rotulo = Find<ui::TLabel>(QStringLiteral("lblPsq") + nome);
    auto* e = Find<ui::TCustomEdit>(nome);
    if (!rotulo || !e)
        return;
    // A date is compared as the user sees it (dd/mm/yyyy).
    auto* data = dynamic_cast<ui::TDateEdit*>(e);
    // A date of value zero stands for no date and is treated like an empty text.
    const QString texto = data ? (data->Date().value == 0 ? QString() : core::DateToStr(data->Date())) : e->GetText();
    // Cleared before the tests below, so the description of the previous code does not stay beside
    // a new or empty one.
    rotulo->SetCaption(QString());
    const QString sql = consultaPesquisa(nome);
    if (texto.isEmpty() || sql.isEmpty())
        return;
    // The row whose code, as text, is the one typed: compared here, so the typed text never becomes
    // part of a statement; no row leaves the description empty.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DescricaoParametro"), sql));
    // Bound before opening, with the same values the search dialog uses, so a code picked there is
    // looked for among the same rows.
    ligaParametros(q.get());
    q->Open();
    const auto codigo = [data](db::TField* f) {
        return data ? core::DateToStr(f->AsDateTime()) : f->AsString();
    };
    // Column 0 is the code and column 1 its description, so a lookup with a single column never
    // fills the label. The comparison is exact text: "7" finds the row whose code reads "7", "07"
    // does not. The first match ends the walk.
    for (; !q->Eof(); q->Next())
        if (q->FieldCount() > 1 && codigo(q->Fields(0)) == texto) {
            rotulo->SetCaption(q->Fields(1)->AsString());
            break;
        }
}

void TF_ImprimeDocumento::pesquisaLista(const QString& nome)
{
    const QString sql = consultaPesquisa(nome);
    auto* lista = Find<ui::TMemo>(nome);
    if (sql.isEmpty() || !lista)
        return;
    // Stores the lines already in the memos first, so a lookup statement that reads the stored
    // lists works with their current content.
    gravaListas();
    const QVariant escolhido = pesquisa(sql, 2, 3, [this](db::TQuery* q) { ligaParametros(q); });
    // The choice is added below the existing lines, with no check for one already there.
    if (!escolhido.isNull())
        lista->Lines()->Add(escolhido.toString());
    lista->SetFocus();
}

void TF_ImprimeDocumento::gravaListas()
{
    for (ui::TControl* c : controles_)
        if (auto* lista = dynamic_cast<ui::TMemo*>(c)) {
            U_NORIX::LimpaClausulaIn(int(lista->Tag()));
            for (int i = 0; i < lista->Lines()->Count(); ++i)
                U_NORIX::InsereClausulaIn(int(lista->Tag()), lista->Lines()->Strings(i));
        }
}

// Each parameter of `q` that has a control of its name takes the control's value: a date edit its
// date, a list its first line, an edit its text (as a number for a number parameter).
void TF_ImprimeDocumento::ligaParametros(db::TQuery* q) const
{
    for (int i = 0; i < q->ParamCount(); ++i) {
        db::TParam* p = q->Params()[i];
        auto* c = Find<ui::TControl>(p->Name);
        // Find searches by name among the form's components, so a parameter that shares its name
        // with a fixed one, such as Label1, must not take a value from it. Only the controls built
        // for the parameters count.
        if (!c || !controles_.contains(c))
            continue;
        if (auto* d = dynamic_cast<ui::TDateEdit*>(c)) {
            p->SetAsDateTime(d->Date());
        } else if (auto* m = dynamic_cast<ui::TMemo*>(c)) {
            p->SetAsString(m->Lines()->Count() ? m->Lines()->Strings(0) : QString());
        } else if (auto* e = dynamic_cast<ui::TEdit*>(c)) {
            const QString texto = e->GetText().trimmed();
            // The type set by montaDados decides here, which is why it must be set before this
            // runs.
            if (p->DataType == db::ftFloat) {
                bool ok = false;
                // Read the Brazilian way, with a decimal comma: "12,5" gives 12.5. An empty text
                // becomes null, and anything else that does not convert stops the run with the
                // message below.
                const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
                if (ok)
                    p->SetAsFloat(v);
                else if (texto.isEmpty())
                    p->SetValue(QVariant());
                else
                    throw core::Exception(QStringLiteral("'%1' não é um número válido.").arg(texto));
            } else {
                // A text parameter keeps its leading and trailing blanks; only the number is read
                // trimmed.
                p->SetAsString(e->GetText());
            }
        }
    }
}

// Builds a fresh set of queries for the current model and leaves them closed with their parameters
// bound. For each query the types come first, then the defaults, then the controls' values, so
// what the user entered wins over the default.
void TF_ImprimeDocumento::montaDados(bool)
{
    dados_ = std::make_unique<modelos::TDadosModelo>(this, QStringLiteral("RBqry_"));
    const double id = AntigoDocumento.trimmed().toDouble();
    dados_->Monta(id, false);
    // The query parameters typed by the model's parameter rows (internal ones too); a shown one
    // starts from its default value.
    core::Owned<db::TQuery> parametros(CriaQuery(nullptr, QStringLiteral("Q_TiposParametros"), QStringLiteral(
        "SELECT NOME, TIPO, VALOR_DEFAULT, NVL(PARAMETRO_INTERNO, 0) INTERNO FROM NORIX.MODELO_DOCUMENTO_PARAMETRO "
        "WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO")));
    parametros->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetValue(id);
    parametros->Open();
    for (db::TQuery* q : dados_->Todas()) {
        // The same parameter rows are walked once for each query, so the cursor goes back to the
        // first one every time.
        for (parametros->First(); !parametros->Eof(); parametros->Next()) {
            // A query need not use all the model's parameters; those it lacks are skipped.
            db::TParam* p = q->Params().FindParam(parametros->FieldByName(QStringLiteral("NOME"))->AsString().trimmed());
            if (!p)
                continue;
            const QString tipo = parametros->FieldByName(QStringLiteral("TIPO"))->AsString();
            const QString padrao = parametros->FieldByName(QStringLiteral("VALOR_DEFAULT"))->AsString();
            const bool interno = parametros->FieldByName(QStringLiteral("INTERNO"))->AsInteger() != 0;
            if (tipo == QStringLiteral("Numérico")) {
                p->DataType = db::ftFloat;
                // An internal parameter gets only its type, and its value is left alone. For a
                // shown one an empty default converts to 0, but ligaParametros then replaces it
                // with null if the edit is empty too.
                if (!interno)
                    p->SetAsFloat(QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(padrao));
            } else if (tipo == QLatin1String("Data")) {
                p->DataType = db::ftDateTime;
            } else if (tipo == QLatin1String("Caracter")) {
                p->DataType = db::ftString;
                if (!interno)
                    p->SetAsString(padrao);
            }
        }
        // Closed so that the next opening runs with the values bound just after.
        q->Close();
        ligaParametros(q);
    }
    gravaListas();
}

// ---- running the model ----------------------------------------------------------------------------

void TF_ImprimeDocumento::B_VisualizaClick(core::TObject* Sender)
{
    // A call with no sender prints; any sender other than B_Imprime previews.
    const bool imprime = Sender == B_Imprime || Sender == nullptr;
    if (edtDocumento->GetText().trimmed().isEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Informe um modelo antes !!!"), kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Covers a run started before the field was left. When the number is already loaded this does
    // nothing, so the parameter values stay.
    edtDocumentoExit(edtDocumento);
    Q_Reports->Close();
    Q_Reports->ParamByName(QStringLiteral("ID_MODELO_DOCUMENTO"))->SetValue(AntigoDocumento.trimmed().toDouble());
    // A failed opening is turned into a closed query, which the test below reports just like a
    // missing model. An abort passes through with no message.
    try {
        Q_Reports->Open();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        Q_Reports->Close();
    }
    if (!Q_Reports->Active() || Q_Reports->IsEmpty()) {
        // With no model row there is nothing to run.
        ui::Application->MessageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"),
                                    kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // The stored template is taken as raw bytes: a report reads them as UTF-8 text, the office
    // path uses them unchanged.
    const QByteArray modelo = Q_Reports->FieldByName(QStringLiteral("MODELO"))->Value().toByteArray();
    if (Q_Reports->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("R")) {
        try {
            // Comes before the template is loaded because LoadTemplate takes the pipelines of
            // dados_.
            montaDados(true);
            core::Owned<rpt::TReport> relatorio(new rpt::TReport(this));
            rpt::LoadTemplate(*relatorio, QString::fromUtf8(modelo), dados_->Pipelines());
            relatorio->Title = Q_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
            // montaDados left the queries closed with their values bound, so they are opened here,
            // before the report runs.
            for (db::TQuery* q : dados_->Todas())
                q->Open();
            if (imprime)
                relatorio->PrintTo(QString());
            else
                Preview(this, relatorio.get());
        } catch (const core::EAbort&) {
            dados_.reset();
            throw;
        } catch (const std::exception& e) {
            ui::MessageDlg(QStringLiteral("O modelo ") + Q_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString()
                               + QStringLiteral(" não pôde ser lido: ") + QString::fromUtf8(e.what()),
                           ui::mtWarning, {ui::mbOK});
        }
        // Reached after a finished run and after the warning alike. The report is local to the try
        // block and already destroyed, so the data go only after the report that reads them.
        dados_.reset();
        return;
    }
    // Asked before anything is built, since this path cannot make its PDFs without an office
    // suite.
    if (modelos::DetectaSoftware() == QLatin1String("NENHUM")) {
        ui::Application->MessageBox(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                                                   "Verifique a instalação do Microsoft Office ou OpenOffice"),
                                    kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    QStringList pdfs;
    try {
        const QString nomeArquivo = Q_Reports->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString();
        // Opened before montaDados, so a template that cannot be read fails before any of the
        // model's queries are prepared.
        const auto documento = modelos::TModeloOffice::Abre(modelo, nomeArquivo);
        montaDados(false);
        const QString pasta = modelos::NovaPastaExecucao();
        const QString base = modelos::NomeSeguro(nomeArquivo);
        QStringList arquivos = modelos::PreencheDocumentos(documento, dados_->Masters(), pasta, base);
        // A model without master query: the template itself, once, unfilled.
        if (dados_->Masters().isEmpty())
            arquivos << modelos::GravaArquivo(pasta, base + QLatin1Char('.') + documento.Extensao(), modelo);
        // The printer is asked after the documents are filled but before the conversion, so
        // cancelling saves that step and ends without a message.
        if (imprime && !PrintDialog1->Execute()) {
            dados_.reset();
            return;
        }
        pdfs = modelos::ConvertePdf(arquivos, pasta);
    } catch (const core::EAbort&) {
        dados_.reset();
        throw;
    } catch (const std::exception& e) {
        dados_.reset();
        ui::MessageDlg(QStringLiteral("Não foi possível acessar o modelo do OpenOffice.\r\nVerifique se existe layout do "
                                      "modelo cadastrado ou se o mesmo não está sendo visualizado!\r\n")
                           + QString::fromUtf8(e.what()),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // The output file counts only when printing, as the dialog was not shown for a preview.
    if (imprime && !PrintDialog1->OutputFile.isEmpty()) {
        // Printed to a file: the documents, joined, are that file.
        U_NORIX::UneArquivosPDF(pdfs, PrintDialog1->OutputFile);
        ui::ShowMessage(QStringLiteral("Arquivo PDF gerado em: ") + PrintDialog1->OutputFile);
    } else {
        for (const QString& pdf : pdfs) {
            if (imprime)
                U_NORIX::ImprimeArquivo(pdf, PrintDialog1->PrinterName, PrintDialog1->Copies);
            else
                U_NORIX::AbreArquivo(pdf);
        }
    }
    dados_.reset();
    ui::Application->MessageBox(QStringLiteral("Processo Concluído!"), QStringLiteral(".:: Aviso ::."),
                                ui::MB_OK | ui::MB_ICONINFORMATION);
}

// ---- runs without the window ---------------------------------------------------------------------

void TF_ImprimeDocumento::semTela(double ID, const db::TParams& Params, core::TObject*)
{
    // Written without exponent or decimals, since the text is parsed back as the id: 1234567 stays
    // "1234567", where the default format would give "1.23457e+06".
    edtDocumento->SetText(QString::number(ID, 'f', 0));
    // Builds the controls that the loop below fills, so it must come first. Values given by the
    // caller then replace the defaults, and a parameter with no control is passed over.
    edtDocumentoExit(edtDocumento);
    for (int i = 0; i < Params.Count(); ++i) {
        const db::TParam* p = Params[i];
        auto* c = Find<ui::TControl>(p->Name);
        if (!c || !controles_.contains(c))
            continue;
        // The value goes in by kind of control. For a list the whole text is set at once, so each
        // line break in it starts another item.
        if (auto* d = dynamic_cast<ui::TDateEdit*>(c))
            d->SetDate(p->AsDateTime());
        else if (auto* m = dynamic_cast<ui::TMemo*>(c))
            m->Lines()->SetText(p->Value().toString());
        else if (auto* e = dynamic_cast<ui::TEdit*>(c))
            e->SetText(p->Value().toString());
    }
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const db::TParams& Params, core::TObject* Sender)
{
    semTela(ID, Params, Sender);
    // The button passed as sender is what selects the preview; the caller's own Sender has no say
    // in it.
    B_VisualizaClick(B_Visualiza);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const db::TParams& Params, core::TObject* Sender)
{
    // Prints whichever button the caller names.
    semTela(ID, Params, Sender);
    B_VisualizaClick(B_Imprime);
}
