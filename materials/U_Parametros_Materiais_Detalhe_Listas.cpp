// The parts of the parameters editor that are written at once, apart from the row's save: the
// system-wide numeric code ranges, the quotation participant bands, the purchase users, the
// materials that need a bar-code reading and the product line of each material group.
#include "materials/U_Parametros_Materiais_Detalhe.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "materials/U_PesquisaMaterialFamiliaGrupo.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TParams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace {

using Form = TF_Parametros_Materiais_Detalhe;

// Applies the one cached change of a list at once. The session does not commit by itself: a list
// change is written in a transaction of its own, so that a later refused save of the row cannot
// roll it back. Inside a transaction someone else opened the change joins it and is left to that
// transaction's owner to commit or undo: committing it here would also commit the owner's
// unfinished work. The other list writes below do the same.
void AplicaJa(db::TDataSet& dataSet)
{
    // The cast is unchecked, so every dataset handed to this function must really be a TQuery.
    // Handlers receive it as a plain TDataSet.
    auto& q = static_cast<db::TQuery&>(dataSet);
    q.Database()->RunInTransaction([&] { q.ApplyUpdates(); });
    // An exception from the transaction skips this line, so a change the database refused is not
    // marked as done.
    q.CommitUpdates();
}

// Accepts null and does nothing for a control that cannot take the focus at that moment, so a
// caller about to abort with a message is not interrupted by a second error.
void Foco(ui::TWinControl* controle)
{
    if (controle && controle->CanFocus())
        controle->SetFocus();
}

// Reruns a list query for another parameter value. The dataset has to be closed before the value
// is set, because the rows of an open one belong to the old value. The current row position is
// lost.
void Reabre(db::TQuery* q, const char* parametro, const QVariant& valor)
{
    q->Close();
    q->ParamByName(QLatin1String(parametro))->SetValue(valor);
    q->Open();
}

// Used both for the two value columns of the bands and for the conflict message, so the user reads
// the amounts in the same form in both places.
const QString MascaraValor = QStringLiteral("#,###,###,##0.00");

// A field whose value must lie between `minimo` and `maximo`; NULL passes (the save checks it).
void Limita(db::TField* f, double minimo, double maximo)
{
    // The bounds are captured by value because the handler outlives this call. A capture by
    // reference would read dead parameters at the first validation.
    f->OnValidate = [minimo, maximo](db::TField& campo) {
        if (campo.IsNull())
            return;
        const double v = campo.AsFloat();
        // Both bounds are accepted. With the quantity limits 1 and 5, a 5 passes, while a 6 throws
        // and the message names the field and the range 1 to 5.
        if (v < minimo || v > maximo)
            throw core::Exception(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                      .arg(campo.AsString(), campo.DisplayName(), core::FormatFloat(QStringLiteral("0"), minimo),
                                           core::FormatFloat(QStringLiteral("0"), maximo)));
    };
}

} // namespace

// Attaches the list handlers. The writes depend on these links: without an AfterPost handler a
// posted row would stay in the dataset's cache, since posting alone does not call AplicaJa.
void TF_Parametros_Materiais_Detalhe::LigaListas()
{
    Q_CONFIG_NORIX->BeforePost = ui::Method(this, &Form::Q_CONFIG_NORIXBeforePost);
    Q_CONFIG_NORIX->AfterPost = ui::Method(this, &Form::Q_CONFIG_NORIXAfterPost);
    // The ranges are checked before they are written, so they may be edited now.
    cbControleFaixaNumAtiva->SetReadOnly(false);
    for (ui::TDBEdit* e : {edtSupIni, edtSupFim, edtProdIni, edtProdFim, edtServIni, edtServFim})
        e->SetReadOnly(false);

    Q_Participantes->AfterOpen = ui::Method(this, &Form::Q_ParticipantesAfterOpen);
    Q_Participantes->OnNewRecord = ui::Method(this, &Form::Q_ParticipantesNewRecord);
    Q_Participantes->BeforePost = ui::Method(this, &Form::Q_ParticipantesBeforePost);
    Q_Participantes->AfterPost = ui::Method(this, &Form::Q_ParticipantesAfterPost);
    // The lookup lists of the energy tab share the bands' after-open settings.
    for (db::TQuery* lista : {qryTipoLigacao, qryGrupoTensao})
        lista->AfterOpen = [this](db::TDataSet&) {
            // A lookup list may open before the bands do, and their fields are then not there to
            // set up. The call passes Q_Participantes rather than the list that opened, and
            // repeating it merely assigns the same settings again.
            if (Q_Participantes->Active())
                Q_ParticipantesAfterOpen(*Q_Participantes);
        };
    B_Adiciona->OnClick = ui::Method(this, &Form::B_AdicionaClick);
    B_Exclui->OnClick = ui::Method(this, &Form::btnExcluirClick);
    // These two menu items press the buttons through their own handlers, while the user menu items
    // further down share the button handlers directly.
    Adiciona1->OnClick = ui::Method(this, &Form::Adiciona1Click);
    Exclui1->OnClick = ui::Method(this, &Form::Exclui1Click);

    b_adiciona_usuario->OnClick = ui::Method(this, &Form::b_adiciona_usuarioClick);
    MenuItem1->OnClick = ui::Method(this, &Form::b_adiciona_usuarioClick);
    b_exclui_usuario->OnClick = ui::Method(this, &Form::b_exclui_usuarioClick);
    MenuItem3->OnClick = ui::Method(this, &Form::b_exclui_usuarioClick);

    btnIncluiMaterialLeituraCodBarrasObrigatorio->OnClick =
        ui::Method(this, &Form::btnIncluiMaterialLeituraCodBarrasObrigatorioClick);
    btnExcluiMaterialLeituraCodBarrasObrigatorio->OnClick =
        ui::Method(this, &Form::btnExcluiMaterialLeituraCodBarrasObrigatorioClick);
    Q_MaterialSaidaCodBarras->AfterPost = ui::Method(this, &Form::Q_MaterialSaidaCodBarrasAfterPost);
    // This list has an AfterDelete handler, so its delete button needs no AplicaJa call.
    // Q_Participantes has none, and btnExcluirClick has to apply the delete itself.
    Q_MaterialSaidaCodBarras->AfterDelete = ui::Method(this, &Form::Q_MaterialSaidaCodBarrasAfterDelete);

    btnAlterarConfiguracoes->OnClick = ui::Method(this, &Form::btnAlterarConfiguracoesClick);
    Q_MateriaisBRC->BeforePost = ui::Method(this, &Form::Q_MateriaisBRCBeforePost);
    Q_MateriaisBRC->AfterPost = ui::Method(this, &Form::Q_MateriaisBRCAfterPost);
}

// Called by list actions when Editando() is true, before they touch their own data. The callers do
// not catch anything, so an exception from Grava() ends the click with the list unchanged.
void TF_Parametros_Materiais_Detalhe::GravaParametrosAntes()
{
    Grava();
    Altera();
}

// ---- numeric code ranges of the system configuration -------------------------------------------

void TF_Parametros_Materiais_Detalhe::Q_CONFIG_NORIXBeforePost(db::TDataSet& DataSet)
{
    // These two fields are set by this handler on each accepted post: cleared when the control is
    // off, filled with the current user and time when it is on.
    db::TField* usuario = DataSet.FieldByName(QStringLiteral("FAIXA_NUMERICA_USUARIO"));
    db::TField* data = DataSet.FieldByName(QStringLiteral("FAIXA_NUMERICA_DATA_ATIVACAO"));
    // Anything other than 1 counts as off. The ranges are then neither checked nor cleared, so
    // their numbers are still there when the control is turned on again.
    if (DataSet.FieldByName(QStringLiteral("FAIXA_NUMERICA_ATIVAR"))->AsInteger() != 1) {
        usuario->Clear();
        data->Clear();
        return;
    }
    // Shows the message, moves the focus and ends the post through core::Abort. The checks below
    // rely on it not returning: none of them has a return of its own.
    const auto recusa = [](const QString& mensagem, ui::TWinControl* foco) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        Foco(foco);
        core::Abort();
    };

    const QVariant cadastroNovo = U_NORIX::LeConfiguracao(QStringLiteral("ATIVA_CAD_PRODUTO_SUPRIMENTO"));
    // A missing or null setting does not block the activation; a value that converts to 0 does.
    // Text that is not a number also converts to 0 and is refused.
    if (cadastroNovo.isValid() && !cadastroNovo.isNull() && cadastroNovo.toDouble() == 0)
        recusa(QStringLiteral("Atenção! para ativar o controle de faixas numéricas é necessario que esteja ativa a "
                              "utilização da versão mais recente do cadastro de Produtos, Suprimentos e Serviços."),
               edtSupIni);

    // Ties the label used in messages to the two column names and to the edit that gets the focus,
    // so that one loop can test all the pairs.
    struct Faixa {
        const char* nome;
        const char* ini;
        const char* fim;
        ui::TDBEdit* foco;
    };
    const Faixa suprimentos{"Suprimentos", "FAIXA_NUMERICA_SUPRIMENTO_INI", "FAIXA_NUMERICA_SUPRIMENTO_FIM", edtSupIni};
    const Faixa produtos{"Produtos", "FAIXA_NUMERICA_PRODUTO_INI", "FAIXA_NUMERICA_PRODUTO_FIM", edtProdIni};
    const Faixa servicos{"Serviços", "FAIXA_NUMERICA_SERVICO_INI", "FAIXA_NUMERICA_SERVICO_FIM", edtServIni};
    const auto valor = [&](const char* coluna) { return DataSet.FieldByName(QLatin1String(coluna))->AsInteger(); };
    const auto texto = [&](const char* coluna) { return DataSet.FieldByName(QLatin1String(coluna))->AsString(); };
    // Both ends belong to the range, so ranges that merely touch are in conflict: 100 to 200 and
    // 200 to 300 share the code 200.
    const auto dentro = [&](int v, const Faixa& f) { return valor(f.ini) <= v && v <= valor(f.fim); };
    // Each range's start and end against the other two, in the order the checks have always run.
    const std::pair<const Faixa*, const Faixa*> testes[] = {
        {&suprimentos, &produtos}, {&suprimentos, &servicos}, {&servicos, &produtos},
        {&servicos, &suprimentos}, {&produtos, &suprimentos}, {&produtos, &servicos}};
    // Each pair is tested in both directions because only the ends of the first range are looked
    // at. With supplies 100 to 500 and products 200 to 300, neither 100 nor 500 lies within
    // products, but the later products-against-supplies test finds 200 inside 100 to 500.
    for (auto [faixa, outra] : testes) {
        if (dentro(valor(faixa->ini), *outra) || dentro(valor(faixa->fim), *outra))
            recusa(QStringLiteral("Atenção! A Faixa numérica de %1 %2 a %3 conflita com a Faixa de %4.")
                       .arg(QString::fromUtf8(faixa->nome), texto(faixa->ini), texto(faixa->fim),
                            QString::fromUtf8(outra->nome)),
                   faixa->foco);
    }

    // All six ends are required once the control is on. Whichever one is missing, the focus goes
    // to the start of the supplies range.
    for (const Faixa* f : {&suprimentos, &produtos, &servicos})
        if (DataSet.FieldByName(QLatin1String(f->ini))->IsNull() || DataSet.FieldByName(QLatin1String(f->fim))->IsNull())
            recusa(QStringLiteral("Atenção! Informe as Faixas Numéricas para Suprimentos, Produtos e Serviços!"), edtSupIni);

    // Reached only after all checks have passed. The stamp is renewed on every such post,
    // including one that changes a range while the control was already on.
    usuario->SetAsString(U_NORIX::UsuarioBanco());
    data->SetAsDateTime(core::Now());
}

void TF_Parametros_Materiais_Detalhe::Q_CONFIG_NORIXAfterPost(db::TDataSet& DataSet)
{
    // The write comes before the reopening, because closing first would drop the change that is
    // still cached. The reopening then shows the row as the database holds it.
    AplicaJa(DataSet);
    DataSet.Close();
    DataSet.Open();
}

// ---- quotation participant bands ----------------------------------------------------------------

void TF_Parametros_Materiais_Detalhe::Q_ParticipantesAfterOpen(db::TDataSet& DataSet)
{
    // Runs at each opening of the bands and again when a lookup list opens, so it may only assign
    // settings and must not change data.
    for (const char* coluna : {"VALOR_INICIAL", "VALOR_FINAL"}) {
        db::TField* f = DataSet.FieldByName(QLatin1String(coluna));
        f->DisplayFormat = MascaraValor;
        Limita(f, 1, 999999999);
    }
    // The labels may be set after Limita because the validator asks for the display name when it
    // runs, not when it is installed.
    DataSet.FieldByName(QStringLiteral("VALOR_INICIAL"))->DisplayLabel = QStringLiteral("Valor Inicial");
    DataSet.FieldByName(QStringLiteral("VALOR_FINAL"))->DisplayLabel = QStringLiteral("Valor Final");
    db::TField* quantidade = DataSet.FieldByName(QStringLiteral("QUANTIDADE_PARTICIPANTE"));
    quantidade->DisplayLabel = QStringLiteral("Quantidade");
    Limita(quantidade, 1, 5);
}

void TF_Parametros_Materiais_Detalhe::Q_ParticipantesNewRecord(db::TDataSet& DataSet)
{
    // Grid columns are addressed by position: 0 is the start value, 1 the end value and 2 the
    // quantity. The refusals in the before-post handler use the same numbers, so reordering the
    // columns would send the user to the wrong cell.
    dbgParticipantes->SetSelectedIndex(0);
    DataSet.FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))->Value());
    // The key is drawn when the record is started, not when it is posted. Cancelling the insert
    // does not give the number back, so gaps are normal.
    DataSet.FieldByName(QStringLiteral("ID_PARAM_COTACAO_PARTICIPANTE"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_PARAM_COTACAO_PARTICIPANTE")));
}

void TF_Parametros_Materiais_Detalhe::Q_ParticipantesBeforePost(db::TDataSet& DataSet)
{
    // Selects the column at fault before aborting. The record stays in its insert or edit state,
    // so the user can correct the value and post again.
    const auto recusa = [&](const QString& mensagem, int coluna) {
        ui::Application->MessageBox(mensagem, QStringLiteral(".:: Adivertência ::."), ui::MB_ICONINFORMATION);
        dbgParticipantes->SetSelectedIndex(coluna);
        core::Abort();
    };
    db::TField* inicial = DataSet.FieldByName(QStringLiteral("VALOR_INICIAL"));
    db::TField* final_ = DataSet.FieldByName(QStringLiteral("VALOR_FINAL"));
    db::TField* quantidade = DataSet.FieldByName(QStringLiteral("QUANTIDADE_PARTICIPANTE"));
    if (inicial->IsNull() || inicial->AsString().trimmed().isEmpty())
        recusa(QStringLiteral("Valor inicial deve ser informado."), 0);
    if (final_->IsNull() || final_->AsString().trimmed().isEmpty())
        recusa(QStringLiteral("Valor final deve ser informado."), 1);
    if (quantidade->IsNull() || quantidade->AsString().trimmed().isEmpty())
        recusa(QStringLiteral("Quantidade participantes deve ser informado."), 2);
    // Equal values are refused too: a band from 100 to 100 fails, one from 100 to 100.01 passes.
    // The missing-value checks above must come first, since this comparison needs both numbers.
    if (final_->AsFloat() <= inicial->AsFloat())
        recusa(QStringLiteral("Valor final deve ser maior que o valor inicial."), 0);

    const QVariant id = DataSet.FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))->Value();
    // The query behind Q_Confirmacao decides what a conflict is; this method only supplies the
    // band and reads the answer. No row means the band is accepted.
    Q_Confirmacao->Close();
    Q_Confirmacao->ParamByName(QStringLiteral("VALOR_INICIAL"))->SetAsFloat(inicial->AsFloat());
    Q_Confirmacao->ParamByName(QStringLiteral("VALOR_FINAL"))->SetAsFloat(final_->AsFloat());
    Q_Confirmacao->ParamByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))->SetValue(id);
    Q_Confirmacao->ParamByName(QStringLiteral("PARTICIPANTES"))->SetAsFloat(quantidade->AsFloat());
    Q_Confirmacao->Open();
    // The values are copied out so that the query can be closed before the dialog and the abort.
    // Only the first conflicting row is reported. The positions matter below: 0 is the situation,
    // 1 and 2 the values, 3 the quantity.
    QVariantList conflito;
    if (!Q_Confirmacao->IsEmpty()) {
        for (const char* c : {"SITUACAO", "VALOR_INICIAL", "VALOR_FINAL", "QUANTIDADE_PARTICIPANTE"})
            conflito << Q_Confirmacao->FieldByName(QLatin1String(c))->Value();
    }
    Q_Confirmacao->Close();
    if (conflito.isEmpty())
        return;
    ui::MessageDlg(QStringLiteral("Operação não realizada! Dados conflitante com registros já cadastrados.\r")
                       + QStringLiteral("VALOR INICIAL %1  -  VALOR FINAL %2  -  PARTICIPANTES %3")
                             .arg(core::FormatFloat(MascaraValor, conflito[1].toDouble()),
                                  core::FormatFloat(MascaraValor, conflito[2].toDouble()), conflito[3].toString()),
                   ui::mtInformation, {ui::mbOK});
    // SITUACAO serves directly as the grid column to select: a 1 puts the user on the end value.
    // Whoever changes the query must keep its codes in step with the column positions.
    dbgParticipantes->SetSelectedIndex(conflito[0].toInt());
    core::Abort();
}

void TF_Parametros_Materiais_Detalhe::Q_ParticipantesAfterPost(db::TDataSet& DataSet)
{
    AplicaJa(DataSet);
}

void TF_Parametros_Materiais_Detalhe::B_AdicionaClick(core::TObject* Sender)
{
    Q_Participantes->Append();
}

void TF_Parametros_Materiais_Detalhe::btnExcluirClick(core::TObject* Sender)
{
    // Taken from the query's parameter and not from the current row, so it is also available while
    // a new record is being entered, and it is read before the row is cancelled or deleted.
    const QVariant id = Q_Participantes->ParamByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))->Value();
    // While a record is being entered or edited, the button abandons that record instead of
    // deleting one, and asks nothing. Cancel drops the open edit, CancelUpdates drops what is
    // cached, and the reopening reads the bands again.
    if (Q_Participantes->State() == db::dsInsert || Q_Participantes->State() == db::dsEdit) {
        Q_Participantes->Cancel();
        Q_Participantes->CancelUpdates();
        Reabre(Q_Participantes, "ID_PARAMETRO_MATERIAIS", id);
        return;
    }
    // Deletes only while the grid itself has the focus and holds a row; otherwise the click has no
    // effect and gives no message.
    if (!dbgParticipantes->Focused() || Q_Participantes->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    Q_Participantes->Delete();
    // Delete only removes the row from the cached dataset. Without this call the reopening below
    // would bring the band back.
    AplicaJa(*Q_Participantes);
    Reabre(Q_Participantes, "ID_PARAMETRO_MATERIAIS", id);
}

void TF_Parametros_Materiais_Detalhe::Adiciona1Click(core::TObject* Sender)
{
    B_Adiciona->Click();
}

void TF_Parametros_Materiais_Detalhe::Exclui1Click(core::TObject* Sender)
{
    B_Exclui->Click();
}

// ---- purchase users ---------------------------------------------------------------------------

void TF_Parametros_Materiais_Detalhe::ReabreUsuarios()
{
    // Follows the company of the current main row, unlike the bar-code list, which follows
    // EmpresaEscolhida().
    Reabre(Q_Compras_Usuarios, "codigo_empresa", MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
}

void TF_Parametros_Materiais_Detalhe::b_adiciona_usuarioClick(core::TObject* Sender)
{
    // The insert below is written apart from the row's save, so pending edits are saved first.
    // They stay saved even if the user then leaves the search without choosing anyone.
    if (Editando())
        GravaParametrosAntes();
    const QVariant empresa = MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // The query belongs to the shared search form, so the previous SQL is cleared before the new
    // text is added.
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    q->SQL.Clear();
    // Offers database accounts that hold the NORIX_USER role by direct grant and are not yet
    // listed for this company. A role received through another role does not match, because
    // sysauth$ is read one level deep.
    for (const char* linha : {" SELECT name \"Usuário\" , user# \"Código\" ", "   FROM sys.user$ ",
                              "  WHERE EXISTS ( SELECT * FROM sys.sysauth$ privs, sys.user$ role ",
                              "                  WHERE privs.grantee# = user$.user# ",
                              "                    AND privs.privilege# = role.user# ",
                              "                    AND role.name = 'NORIX_USER' ) ",
                              "    AND name NOT IN ( SELECT usuario FROM norix_mat.parametro_materiais_usuario_cp ",
                              "                       WHERE codigo_empresa = :codigo_empresa ) ",
                              "    AND name like :WordSearch"})
        q->SQL.Add(QString::fromUtf8(linha));
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa);
    // The chosen value is stored as USUARIO, which the NOT IN above compares with name. The result
    // column must therefore stay the name and not the numeric code.
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant usuario = F_PesquisaGlobal->Open();
    if (!usuario.isValid() || usuario.isNull())
        return;
    core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("insere")));
    for (const char* linha : {"insert into norix_mat.parametro_materiais_usuario_cp ",
                              "(ID_PARAMETRO_MATERIAIS_USUARIO, USUARIO, CODIGO_EMPRESA)", "values ",
                              "(NORIX_MAT.SQ_PARAMETRO_MATERIAIS_USUARIO.NEXTVAL, :USUARIO, :CODIGO_EMPRESA)"})
        insere->SQL.Add(QLatin1String(linha));
    insere->ParamByName(QStringLiteral("USUARIO"))->SetAsString(usuario.toString());
    insere->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    // The insert does not go through Q_Compras_Usuarios, so the list shows the new user only after
    // the reopening that follows.
    insere->Database()->RunInTransaction([&] { insere->ExecSQL(); });
    ReabreUsuarios();
}

void TF_Parametros_Materiais_Detalhe::b_exclui_usuarioClick(core::TObject* Sender)
{
    if (!Q_Compras_Usuarios->Active() || Q_Compras_Usuarios->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The row is deleted by its key with a separate statement. The list query supplies the key and
    // is then reopened; it is not edited itself.
    core::Owned<db::TQuery> apaga(CriaQuery(nullptr, QStringLiteral("apaga")));
    apaga->SQL.Add(QStringLiteral("DELETE norix_mat.parametro_materiais_usuario_cp "));
    apaga->SQL.Add(QStringLiteral(" WHERE ID_PARAMETRO_MATERIAIS_USUARIO = :ID_PARAMETRO_MATERIAIS_USUARIO"));
    apaga->ParamByName(QStringLiteral("ID_PARAMETRO_MATERIAIS_USUARIO"))
        ->SetValue(Q_Compras_Usuarios->FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS_USUARIO"))->Value());
    apaga->Database()->RunInTransaction([&] { apaga->ExecSQL(); });
    ReabreUsuarios();
}

// ---- materials with mandatory bar-code reading ------------------------------------------------

void TF_Parametros_Materiais_Detalhe::ReabreCodigosBarras()
{
    Reabre(Q_MaterialSaidaCodBarras, "codigo_empresa", EmpresaEscolhida());
}

void TF_Parametros_Materiais_Detalhe::btnIncluiMaterialLeituraCodBarrasObrigatorioClick(core::TObject* Sender)
{
    // The rows belong to the company in the box; without one there is nobody to add them for.
    const double empresa = EmpresaEscolhida();
    if (empresa <= 0)
        return;
    auto* pesquisa = core::Create<TF_PesquisaMaterialFamiliaGrupo>(ui::Application);
    // The search form must be released on both ways out. C++ has no finally block, so the release
    // and the expanding of the view appear in the catch and again after it.
    const auto libera = [&] { pesquisa->Release(); };
    try {
        if (pesquisa->ShowModal() == ui::mrOk) {
            core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("insere")));
            // The chosen materials are not passed as parameters: the statement takes the codes
            // found in norix.clausula_in under chave 1, so those rows must be in place when the
            // dialog returns OK. The inner select exists because Oracle does not allow NEXTVAL in
            // a select with DISTINCT; duplicates go first, then each remaining row gets its
            // number.
            for (const char* linha : {"insert into norix_mat.material_saida_codbarras(id_material_saida_codbarras,   ",
                                      "codigo_empresa,                                                           ",
                                      "codigo_material,                                                          ",
                                      "tipo_codigo_barra)                                                        ",
                                      "select norix_mat.sq_material_saida_codbarras.nextval id_material_saida_codbarras, tmp.*",
                                      "from (                                                                    ",
                                      "select distinct                                                           ",
                                      ":codigo_empresa codigo_empresa,                                           ",
                                      "m.codigo_material,                                                        ",
                                      "0 tipo_codigo_barra                                                       ",
                                      "from norix_mat.material m                                                 ",
                                      "where exists (select 1 from norix.clausula_in where chave = 1 and numero = m.codigo_material)",
                                      ") tmp                                                                     "})
                insere->SQL.Add(QLatin1String(linha));
            insere->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(empresa);
            try {
                insere->Database()->RunInTransaction([&] { insere->ExecSQL(); });
            } catch (...) {
                // The list is reopened after a failed insert as well, so it shows what the table
                // really holds. The rethrow passes through the outer catch, which releases the
                // form.
                ReabreCodigosBarras();
                throw;
            }
            ReabreCodigosBarras();
        }
    } catch (...) {
        libera();
        view_MateriaisLeituraCodBarrasObrigatorio->ViewData()->Expand(true);
        throw;
    }
    libera();
    view_MateriaisLeituraCodBarrasObrigatorio->ViewData()->Expand(true);
}

void TF_Parametros_Materiais_Detalhe::btnExcluiMaterialLeituraCodBarrasObrigatorioClick(core::TObject* Sender)
{
    if (!Q_MaterialSaidaCodBarras->Active() || Q_MaterialSaidaCodBarras->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir o registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The delete is written by the AfterDelete handler during this call, so the view is expanded
    // only once the write has gone through.
    Q_MaterialSaidaCodBarras->Delete();
    view_MateriaisLeituraCodBarrasObrigatorio->ViewData()->Expand(true);
}

void TF_Parametros_Materiais_Detalhe::Q_MaterialSaidaCodBarrasAfterPost(db::TDataSet& DataSet)
{
    AplicaJa(DataSet);
}

void TF_Parametros_Materiais_Detalhe::Q_MaterialSaidaCodBarrasAfterDelete(db::TDataSet& DataSet)
{
    AplicaJa(DataSet);
}

// ---- product line of each material group -------------------------------------------------------

void TF_Parametros_Materiais_Detalhe::btnAlterarConfiguracoesClick(core::TObject* Sender)
{
    // Pending edits of the parameters are saved before the product lines are opened for change, as
    // these are written on their own at each post.
    if (Editando())
        GravaParametrosAntes();
    if (!Q_MateriaisBRC->Active() || Q_MateriaisBRC->IsEmpty())
        return;
    Q_MateriaisBRC->Edit();
    Foco(cxGrid2);
}

void TF_Parametros_Materiais_Detalhe::grdMateriaisBRCCodigoLinhaPropertiesButtonClick(core::TObject* Sender)
{
    // A line can be picked only after btnAlterarConfiguracoesClick, or the Edit at the end of this
    // method, has put the list in edit state.
    if (Q_MateriaisBRC->State() != db::dsEdit)
        return;
    const QVariant linha = F_PesquisaGlobal5->Open(
        QStringLiteral("select l.codigo_linha \"Código\" ,            l.descricao \"Descrição\"         from "
                       "norix_ven.linha l               order by l.codigo_linha            "),
        1, 2, 1, pgWordSearch);
    if (!linha.isValid() || linha.isNull())
        return;
    Q_MateriaisBRC->FieldByName(QStringLiteral("codigo_linha"))->SetAsString(linha.toString());
    // Post starts the whole chain: the before-post handler looks up the line's sequence number and
    // description, and the after-post handler writes, reopens and returns to the group. The
    // reopening ends the edit state, hence the new Edit. If the post is aborted, that Edit is not
    // reached.
    Q_MateriaisBRC->Post();
    Q_MateriaisBRC->Edit();
}

void TF_Parametros_Materiais_Detalhe::Q_MateriaisBRCBeforePost(db::TDataSet& DataSet)
{
    db::TField* sequencial = DataSet.FieldByName(QStringLiteral("sequencial_linha"));
    db::TField* descricao = DataSet.FieldByName(QStringLiteral("descricao_linha"));
    const QString codigo = DataSet.FieldByName(QStringLiteral("codigo_linha"))->AsString().trimmed();
    // An empty or blank code is a valid choice that detaches the group from its line. The two
    // derived fields are cleared with it so that they do not describe the former line.
    if (codigo.isEmpty()) {
        sequencial->Clear();
        descricao->Clear();
        return;
    }
    const std::unique_ptr<db::TParams> linha = U_NORIX::BuscaRegistroCampos(
        QStringLiteral("norix_ven.linha"), QStringLiteral("sequencial_linha, descricao"),
        QStringLiteral("codigo_linha"), QString(), codigo);
    // A null result means no line has this code. Otherwise the number and description come from
    // the line's own record, whatever the row held before.
    if (linha) {
        sequencial->SetValue(linha->ParamByName(QStringLiteral("sequencial_linha"))->Value());
        descricao->SetValue(linha->ParamByName(QStringLiteral("descricao"))->Value());
        return;
    }
    ui::MessageDlg(QStringLiteral("Atenção! Linha de Produto não Encontrada no Sistema! "), ui::mtError, {ui::mbOK});
    // The group keeps the line it has: the change is dropped, not written without a line.
    DataSet.Cancel();
    // Cancelling restores the row but does not stop the Post that called this handler; the abort
    // does, so the after-post write is not run.
    core::Abort();
}

void TF_Parametros_Materiais_Detalhe::Q_MateriaisBRCAfterPost(db::TDataSet& DataSet)
{
    AplicaJa(DataSet);
    // The group's key has to be read before the dataset is closed, while the posted row is still
    // the current one.
    const QVariantList grupo{DataSet.FieldByName(QStringLiteral("CODIGO_FAMILIA"))->Value(),
                             DataSet.FieldByName(QStringLiteral("CODIGO_GRUPO"))->Value()};
    DataSet.Close();
    DataSet.Open();
    // Without this step the reopened list would not be on the group just changed, and the Edit
    // that follows a picked line would open a different group.
    DataSet.Locate(QStringLiteral("CODIGO_FAMILIA;CODIGO_GRUPO"), grupo);
}
