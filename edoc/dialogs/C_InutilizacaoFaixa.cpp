/*
 * Builds a form that voids a range of document numbers and lists the ranges already voided. The
 * constructor lays out the button, the four input fields and a grid fed by the caller's SQL. A
 * confirmed click runs `inutiliza`, which takes the fields through validation, sending, checking
 * of the answer and recording, in that order. The range is recorded only after `validaException`
 * has let the answer through, and a failed field check ends the run before anything is sent.
 */
#include "edoc/dialogs/C_InutilizacaoFaixa.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

// `altura` is the client height and `topo` the top of the row of field labels; the grid takes the
// height left below that row. `sqlLista` and `colunas` belong together, since each column names a
// field for the grid to show.
TF_InutilizacaoFaixa::TF_InutilizacaoFaixa(core::TComponent* owner, const QString& nome, const QString& titulo,
                                           int altura, int topo, const QString& sqlLista,
                                           std::initializer_list<Coluna> colunas)
    : TF_Single_Form5(owner)
{
    SetName(nome);
    SetCaption(titulo);
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(altura);
    B_Inutilizar = CriaBotao(this, ToolBar1, QStringLiteral("B_Inutilizar"), QStringLiteral("&Inutilizar"),
                             QStringLiteral("Inutiliza faixa de numeração"), 75, 26);
    B_Inutilizar->OnClick = ui::Method(this, &TF_InutilizacaoFaixa::B_InutilizarClick);
    // Sair stays last on the bar.
    B_Sair->SetParent(nullptr);
    B_Sair->SetParent(ToolBar1);
    // Each field starts 8 pixels after the one before ends: 8 + 50 + 8 = 66, 66 + 90 + 8 = 164,
    // 164 + 90 + 8 = 262. A changed width means moving the fields to its right.
    edtSerie = campo(QStringLiteral("edtSerie"), QStringLiteral("Série"), 8, topo, 50);
    edtFaixaInicial = campo(QStringLiteral("edtFaixaInicial"), QStringLiteral("Faixa Inicial"), 66, topo, 90);
    edtFaixaFinal = campo(QStringLiteral("edtFaixaFinal"), QStringLiteral("Faixa Final"), 164, topo, 90);
    edtMotivo = campo(QStringLiteral("edtMotivo"), QStringLiteral("Motivo"), 262, topo, 360);
    edtMotivo->SetMaxLength(60);

    Q_Inutilizacoes = CriaQuery(this, QStringLiteral("Q_Inutilizacoes"), sqlLista);
    DS_Inutilizacoes = CriaFonte(this, QStringLiteral("DS_Inutilizacoes"), Q_Inutilizacoes);
    DBGridInutilizacoes = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGridInutilizacoes"));
    // The edits end at `topo` + 37, so the grid starts 15 pixels lower and stops 8 short of the
    // form's bottom. With `altura` 400 and `topo` 40 it runs from 92 to 392.
    DBGridInutilizacoes->SetBounds(8, topo + 52, 744, altura - topo - 60);
    DBGridInutilizacoes->SetDataSource(DS_Inutilizacoes);
    for (const auto& [campo, tituloColuna, largura] : colunas)
        CriaColuna(DBGridInutilizacoes, QLatin1String(campo), QString::fromUtf8(tituloColuna), largura);
}

ui::TEdit* TF_InutilizacaoFaixa::campo(const QString& nome, const QString& titulo, int left, int top, int width)
{
    CriaLabel(this, this, QStringLiteral("Lbl") + nome, titulo, left, top);
    auto* e = CriaComponente<ui::TEdit>(this, this, nome);
    e->SetBounds(left, top + 16, width, 21);
    return e;
}

void TF_InutilizacaoFaixa::B_InutilizarClick(core::TObject*)
{
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        == ui::mrYes)
        inutiliza();
}

void TF_InutilizacaoFaixa::validaException(const QString& retorno)
{
    // Acceptance needs the code between its bars, so a bare 102 inside another number doesn't
    // count. An error word anywhere in the answer overrides the code; the rejection word is looked
    // for with and without accents.
    const bool aceito = retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
                        && !retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                        && !retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (aceito)
        return;
    // Drops the text up to the second comma, so "a,b,text, more" becomes "text, more". With fewer
    // commas it cuts what it can, and an answer without one is shown whole.
    QString erro = retorno;
    for (int i = 0; i < 2; ++i) {
        const qsizetype v = erro.indexOf(u',');
        if (v >= 0)
            erro = erro.mid(v + 1);
    }
    throw core::Exception(erro);
}

// Reports only the first failure, in a dialog, and returns false. `faltaAposSerie` is a ready
// error text, empty when there is nothing to report, and shows only if both ends of the range and
// the series are filled.
bool TF_InutilizacaoFaixa::validaFaixa(const QString& serie, const QString& inicial, const QString& final_,
                                       const QString& motivo, const QString& faltaAposSerie)
{
    QString erro;
    if (inicial.isEmpty())
        erro = QStringLiteral("O Campo faixa inicial deve ser preenchido!");
    else if (final_.isEmpty())
        erro = QStringLiteral("O Campo faixa final deve ser preenchido!");
    else if (serie.isEmpty())
        erro = QStringLiteral("O Campo Série deve ser preenchido!");
    else if (!faltaAposSerie.isEmpty())
        erro = faltaAposSerie;
    if (!erro.isEmpty()) {
        ui::MessageDlg(erro, ui::mtError, {ui::mbOK});
        return false;
    }
    // Compared as numbers because as text "9" would sort after "10". Equal ends pass, which gives
    // a range of one number.
    if (final_.toLongLong() < inicial.toLongLong()) {
        ui::MessageDlg(QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), ui::mtWarning,
                       {ui::mbOK});
        return false;
    }
    if (motivo.size() < 15) {
        ui::MessageDlg(QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"), ui::mtError,
                       {ui::mbOK});
        return false;
    }
    return true;
}

void TF_InutilizacaoFaixa::configuraManager(db::TQuery& parametros)
{
    // With no parameter row, each setting becomes a null QVariant instead of a read from an empty
    // query. The list below is positional, so its order must match what `configura` takes.
    const auto v = [&](const char* n) {
        return parametros.IsEmpty() ? QVariant() : parametros.FieldByName(QLatin1String(n))->Value();
    };
    Manager.configura({v("EDOC_HOST"), v("EDOC_PORTA"), v("EDOC_GRUPO"), v("EDOC_USUARIO"), v("EDOC_SENHA"),
                       v("EDOC_DELIMITADOR"), v("CNPJ")});
}

// Returns the insert filled in but not run, so a caller can still set further parameters. It has
// no owner component; the returned handle owns it. `sql` must contain the five parameters named
// here.
core::Owned<db::TQuery> TF_InutilizacaoFaixa::insercao(const QString& sql, const Faixa& faixa, const QString& protocolo)
{
    core::Owned<db::TQuery> ins(CriaQuery(nullptr, QStringLiteral("Q_Inutilizacao"), sql));
    ins->ParamByName(QStringLiteral("serie"))->SetValue(faixa.serie);
    ins->ParamByName(QStringLiteral("numero_inicial"))->SetValue(faixa.inicial.toLongLong());
    ins->ParamByName(QStringLiteral("numero_final"))->SetValue(faixa.final_.toLongLong());
    ins->ParamByName(QStringLiteral("motivo"))->SetValue(faixa.motivo);
    ins->ParamByName(QStringLiteral("numero_protocolo"))->SetValue(protocolo);
    return ins;
}

void TF_InutilizacaoFaixa::gravaInutilizacao(db::TQuery* insercao)
{
    insercao->Database()->RunInTransaction([&] { insercao->ExecSQL(); });
}

void TF_InutilizacaoFaixa::inutiliza()
{
    // The trimmed texts are what gets checked, sent and stored, so a field holding only spaces
    // counts as empty and padding doesn't help the reason reach its minimum length.
    const Faixa faixa{edtSerie->GetText().trimmed(), edtFaixaInicial->GetText().trimmed(),
                      edtFaixaFinal->GetText().trimmed(), edtMotivo->GetText().trimmed()};
    if (!validaFaixa(faixa.serie, faixa.inicial, faixa.final_, faixa.motivo, faltaAposSerie()))
        return;
    // The order matters: `validaException` throws on a refused answer, so neither `leRetorno` nor
    // the insert sees one. The fields are cleared only after the insert succeeds, so after an
    // error the user's input is still there to try again.
    try {
        const QString retorno = enviaInutilizacao(faixa);
        validaException(retorno);
        const auto [protocolo, mensagem] = leRetorno(retorno);
        gravaInutilizacao(insercaoAceita(faixa, protocolo).get());
        ui::MessageDlg(mensagem, ui::mtInformation, {ui::mbOK});
        for (ui::TEdit* e : {edtSerie, edtFaixaInicial, edtFaixaFinal, edtMotivo})
            e->SetText(QString());
        abreLista();
    } catch (const core::EAbort&) {
        // An abort passes on without the error dialog; this handler has to stay ahead of the
        // general one.
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + QString::fromUtf8(e.what()),
                       ui::mtError, {ui::mbOK});
    }
}
