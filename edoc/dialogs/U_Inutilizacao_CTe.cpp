#include "edoc/dialogs/U_Inutilizacao_CTe.h"

#include "edoc/dialogs/U_Inutilizacao_eDoc.h"
#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

namespace {

const QString kTransportadorasCTe = QStringLiteral(R"(SELECT E.CODIGO_ENTIDADE "Emitente", E.NOME "Razão Social", E.ID_ENTIDADE
  FROM NORIX_VEN.ENTIDADE E
 WHERE EXISTS (SELECT 1 FROM NORIX_VEN.TRANSPORTADORA T
                WHERE T.ID_ENTIDADE = E.ID_ENTIDADE AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)
 ORDER BY E.NOME)");

ui::TEdit* campo(TF_Inutilizacao_CTe* f, const QString& nome, const QString& titulo, int left, int top, int width)
{
    CriaLabel(f, f, QStringLiteral("Lbl") + nome, titulo, left, top);
    auto* e = CriaComponente<ui::TEdit>(f, f, nome);
    e->SetBounds(left, top + 16, width, 21);
    return e;
}

core::Owned<db::TQuery> consulta(const QString& sql, const QVariantList& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_InutilizacaoCTeConsulta"), sql));
    for (int i = 0; i < valores.size(); ++i)
        q->Params().Items(i)->SetValue(valores[i]);
    q->Open();
    return q;
}

} // namespace

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(core::TComponent* owner, double emitente)
    : TF_Single_Form5(owner), emitenteGerenciador_(emitente)
{
    SetName(QStringLiteral("F_Inutilizacao_CTe"));
    SetCaption(QStringLiteral("Inutilização CTe"));
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(440);
    B_Inutilizar = CriaBotao(this, ToolBar1, QStringLiteral("B_Inutilizar"), QStringLiteral("&Inutilizar"),
                             QStringLiteral("Inutiliza faixa de numeração"), 75, 26);
    B_Inutilizar->OnClick = ui::Method(this, &TF_Inutilizacao_CTe::B_InutilizarClick);

    CriaLabel(this, this, QStringLiteral("LblEmpresa"), QStringLiteral("Empresa"), 8, 44);
    cbEmpresa = CriaComponente<ui::TComboBox>(this, this, QStringLiteral("cbEmpresa"));
    cbEmpresa->SetStyle(ui::csDropDownList);
    cbEmpresa->SetBounds(8, 60, 320, 21);
    cbEmpresa->OnChange = ui::Method(this, &TF_Inutilizacao_CTe::cbEmpresaChange);
    edtEmitente = campo(this, QStringLiteral("edtEmitente"), QStringLiteral("Emitente"), 340, 44, 80);
    edtEmitente->OnExit = ui::Method(this, &TF_Inutilizacao_CTe::edtEmitenteExit);
    spBtnPesquisaEmitente = CriaBotaoPesquisa(this, this, QStringLiteral("spBtnPesquisaEmitente"), 422, 60);
    spBtnPesquisaEmitente->OnClick = ui::Method(this, &TF_Inutilizacao_CTe::spBtnPesquisaEmitenteClick);
    lblNomeEmitente = CriaLabel(this, this, QStringLiteral("lblNomeEmitente"), QString(), 452, 63);

    edtSerie = campo(this, QStringLiteral("edtSerie"), QStringLiteral("Série"), 8, 88, 50);
    edtFaixaInicial = campo(this, QStringLiteral("edtFaixaInicial"), QStringLiteral("Faixa Inicial"), 66, 88, 90);
    edtFaixaFinal = campo(this, QStringLiteral("edtFaixaFinal"), QStringLiteral("Faixa Final"), 164, 88, 90);
    edtMotivo = campo(this, QStringLiteral("edtMotivo"), QStringLiteral("Motivo"), 262, 88, 488);
    edtMotivo->SetMaxLength(60);

    Q_Inutilizacoes = CriaQuery(this, QStringLiteral("Q_Inutilizacoes"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.*, SUBSTR(N.MOTIVO, 1, 250) MOTIVO_FORMATADO
  FROM NORIX_FIS.CTE_INUTILIZACAO N
 WHERE N.NUMERO_PROTOCOLO IS NOT NULL
   AND N.ID_ENTIDADE_EMIT = :ID_ENTIDADE_EMIT
 ORDER BY N.DATA_CRIACAO DESC, N.ID_CTE_INUTILIZACAO DESC)"));
    DS_Inutilizacoes = CriaFonte(this, QStringLiteral("DS_Inutilizacoes"), Q_Inutilizacoes);
    DBGridInutilizacoes = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGridInutilizacoes"));
    DBGridInutilizacoes->SetBounds(8, 140, 744, 292);
    DBGridInutilizacoes->SetDataSource(DS_Inutilizacoes);
    for (const auto& [nome, titulo, largura] :
         {std::tuple{"SERIE", "Série", 45}, {"NUMERO_INICIAL", "Faixa Inicial", 80}, {"NUMERO_FINAL", "Faixa Final", 80},
          {"MOTIVO_FORMATADO", "Motivo", 250}, {"DATA_CRIACAO", "Data", 125}, {"NUMERO_PROTOCOLO", "Protocolo", 110},
          {"USUARIO_CRIACAO", "Usuário", 90}}) {
        ui::TColumn* c = DBGridInutilizacoes->Columns()->Add();
        c->SetFieldName(QLatin1String(nome));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
}

void TF_Inutilizacao_CTe::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL
  FROM NORIX_FIS.EMPRESA E
 WHERE NORIX.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1
 ORDER BY 2)"),
                      {});
    empresas_.clear();
    QStringList nomes;
    for (; !q->Eof(); q->Next()) {
        empresas_ << q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
        nomes << q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
    }
    cbEmpresa->Items()->SetText(nomes.join(u'\n'));
    const int atual = empresas_.indexOf(U_NORIX::EmpresaAtual());
    cbEmpresa->SetItemIndex(atual);
    if (emitenteGerenciador_ > 0) {
        edtEmitente->SetText(QString::number(qint64(emitenteGerenciador_)));
        edtEmitenteExit(edtEmitente);
        if (edtSerie->CanFocus())
            edtSerie->SetFocus();
    } else {
        setaEmitentePadrao();
    }
    abreLista();
}

QVariant TF_Inutilizacao_CTe::empresaEscolhida() const
{
    return empresas_.value(cbEmpresa->ItemIndex());
}

void TF_Inutilizacao_CTe::cbEmpresaChange(core::TObject*)
{
    abreLista();
    setaEmitentePadrao();
}

void TF_Inutilizacao_CTe::setaEmitentePadrao()
{
    // The carrier generating CT-e whose CNPJ is the company's.
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT MIN(E.ID_ENTIDADE) ID_ENTIDADE
  FROM NORIX_VEN.ENTIDADE E, NORIX_FIS.EMPRESA EM, NORIX_VEN.TRANSPORTADORA T
 WHERE EM.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NORIX.SO_NUMERO(E.CPF_CNPJ) = NORIX.SO_NUMERO(EM.CGC)
   AND T.ID_ENTIDADE = E.ID_ENTIDADE
   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)"),
                      {empresaEscolhida()});
    const QVariant id = q->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value();
    if (id.isNull()) {
        emitentePadrao_ = 0;
        return;
    }
    emitentePadrao_ = id.toDouble();
    idEmitente_ = id;
    if (edtEmitente->GetText().trimmed().toLongLong() == 0) {
        auto c = consulta(QStringLiteral("SELECT CODIGO_ENTIDADE FROM NORIX_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID"), {id});
        edtEmitente->SetText(c->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsString());
    }
    edtEmitenteExit(edtEmitente);
}

void TF_Inutilizacao_CTe::edtEmitenteExit(core::TObject*)
{
    const qint64 codigo = edtEmitente->GetText().trimmed().toLongLong();
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT MIN(E.ID_ENTIDADE) ID_ENTIDADE, MIN(E.NOME) NOME
  FROM NORIX_VEN.ENTIDADE E, NORIX_VEN.TRANSPORTADORA T
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
   AND T.ID_ENTIDADE = E.ID_ENTIDADE
   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)"),
                      {codigo});
    idEmitente_ = q->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value();
    lblNomeEmitente->SetCaption(codigo == 0 ? QString() : q->FieldByName(QStringLiteral("NOME"))->AsString());
    abreLista();
}

void TF_Inutilizacao_CTe::spBtnPesquisaEmitenteClick(core::TObject*)
{
    if (edtEmitente->CanFocus())
        edtEmitente->SetFocus();
    const QVariant id = F_PesquisaGlobal5->Open(kTransportadorasCTe, 3, 2, 3, pgWordSearch);
    if (!id.isNull()) {
        auto c = consulta(QStringLiteral("SELECT CODIGO_ENTIDADE FROM NORIX_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID"), {id});
        edtEmitente->SetText(c->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsString());
    }
    edtEmitenteExit(edtEmitente);
}

void TF_Inutilizacao_CTe::abreLista()
{
    Q_Inutilizacoes->Close();
    Q_Inutilizacoes->ParamByName(QStringLiteral("ID_ENTIDADE_EMIT"))->SetValue(idEmitente_);
    Q_Inutilizacoes->Open();
}

void TF_Inutilizacao_CTe::B_InutilizarClick(core::TObject*)
{
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        == ui::mrYes)
        inutiliza();
}

std::pair<QString, QString> TF_Inutilizacao_CTe::validaRetornoInutilizacao(const QString& retorno)
{
    QString t = retorno.trimmed();
    t.replace(u'|', u' ').replace(u';', u' ');
    const QStringList palavras = t.split(u' ', Qt::SkipEmptyParts);
    return {palavras.value(0), palavras.mid(2).join(u' ')};
}

void TF_Inutilizacao_CTe::inutiliza()
{
    const auto erro = [](const QString& m) { ui::MessageDlg(m, ui::mtError, {ui::mbOK}); };
    const QString serie = edtSerie->GetText().trimmed();
    const QString inicial = edtFaixaInicial->GetText().trimmed();
    const QString final_ = edtFaixaFinal->GetText().trimmed();
    const QString motivo = edtMotivo->GetText().trimmed();
    if (inicial.isEmpty())
        return erro(QStringLiteral("O Campo faixa inicial deve ser preenchido!"));
    if (final_.isEmpty())
        return erro(QStringLiteral("O Campo faixa final deve ser preenchido!"));
    if (serie.isEmpty())
        return erro(QStringLiteral("O Campo Série deve ser preenchido!"));
    if (idEmitente_.isNull())
        return erro(QStringLiteral("O Emitente deve ser preenchido!"));
    // A voiding always names its company.
    const QVariant empresa = empresaEscolhida();
    if (empresa.isNull())
        return erro(QStringLiteral("A Empresa deve ser preenchida!"));
    if (final_.toLongLong() < inicial.toLongLong()) {
        ui::MessageDlg(QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    if (motivo.size() < 15)
        return erro(QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!"));
    try {
        auto p = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT TO_CHAR(SYSDATE, 'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,
       P.EDOC_DELIMITADOR, NORIX.SO_NUMERO(ENT.CPF_CNPJ) CNPJ
  FROM NORIX_NFE.PARAMETROS P, NORIX_FIS.EMPRESA E, NORIX_VEN.ENTIDADE ENT
 WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND ENT.ID_ENTIDADE = :ID_ENTIDADE)"),
                          {empresa, idEmitente_});
        if (p->IsEmpty())
            throw core::Exception(QStringLiteral("Parâmetros não cadastrados para empresa ") + empresa.toString()
                                  + QStringLiteral("! Por Favor verifique!"));
        const auto v = [&](const char* n) { return p->FieldByName(QLatin1String(n))->Value(); };
        Manager.configura({v("EDOC_HOST"), v("EDOC_PORTA"), v("EDOC_GRUPO"), v("EDOC_USUARIO"), v("EDOC_SENHA"),
                           v("EDOC_DELIMITADOR"), v("CNPJ")});
        const net::Fields campos{{QStringLiteral("Ano"), QString::number(v("ANO").toInt())},
                                 {QStringLiteral("cnpj"), v("CNPJ").toString()},
                                 {QStringLiteral("Serie"), serie},
                                 {QStringLiteral("CTIni"), inicial},
                                 {QStringLiteral("CTFin"), final_},
                                 {QStringLiteral("Justificativa"), motivo}};
        QString arquivo;
        for (const auto& [nome, valor] : campos)
            arquivo += nome + u'=' + valor + QStringLiteral("\r\n");
        net::Fields envio = campos;
        envio.push_back({QStringLiteral("arquivo"), Rotinas::CodificaURL(arquivo)});
        const QString retorno = Manager.post(QStringLiteral("/ManagerAPIWeb/cte/inutiliza"), envio);
        TF_Inutilizacao_eDoc::validaException(retorno);
        const auto [protocolo, mensagem] = validaRetornoInutilizacao(retorno);
        core::Owned<db::TQuery> ins(CriaQuery(nullptr, QStringLiteral("Q_inutilizacaoCTe"), QStringLiteral(
            "INSERT INTO norix_fis.cte_inutilizacao (id_cte_inutilizacao, serie, numero_inicial, numero_final, "
            "data_criacao, usuario_criacao, motivo, codigo_empresa, numero_protocolo, id_entidade_emit) "
            "VALUES (norix_fis.sq_cte_inutilizacao.NEXTVAL, :serie, :numero_inicial, :numero_final, SYSDATE, USER, "
            ":motivo, :codigo_empresa, :numero_protocolo, :id_entidade_emit)")));
        ins->ParamByName(QStringLiteral("serie"))->SetValue(serie);
        ins->ParamByName(QStringLiteral("numero_inicial"))->SetValue(inicial.toLongLong());
        ins->ParamByName(QStringLiteral("numero_final"))->SetValue(final_.toLongLong());
        ins->ParamByName(QStringLiteral("motivo"))->SetValue(motivo);
        ins->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa);
        ins->ParamByName(QStringLiteral("numero_protocolo"))->SetValue(protocolo);
        ins->ParamByName(QStringLiteral("id_entidade_emit"))->SetValue(idEmitente_);
        db::TDatabase* banco = ins->Database();
        const bool propria = !banco->InTransaction();
        if (propria)
            banco->StartTransaction();
        try {
            ins->ExecSQL();
            if (propria)
                banco->Commit();
        } catch (...) {
            if (propria && banco->InTransaction())
                banco->Rollback();
            throw;
        }
        ui::MessageDlg(mensagem, ui::mtInformation, {ui::mbOK});
        for (ui::TEdit* e : {edtSerie, edtFaixaInicial, edtFaixaFinal, edtMotivo})
            e->SetText(QString());
        abreLista();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        erro(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + QString::fromUtf8(e.what()));
    }
}
