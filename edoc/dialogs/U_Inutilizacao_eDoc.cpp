#include "edoc/dialogs/U_Inutilizacao_eDoc.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

namespace {

ui::TEdit* campo(TF_Inutilizacao_eDoc* f, const QString& nome, const QString& titulo, int left, int width)
{
    CriaLabel(f, f, QStringLiteral("Lbl") + nome, titulo, left, 44);
    auto* e = CriaComponente<ui::TEdit>(f, f, nome);
    e->SetBounds(left, 60, width, 21);
    return e;
}

} // namespace

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(core::TComponent* owner) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_Inutilizacao_eDoc"));
    SetCaption(QStringLiteral("Inutilização"));
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(400);
    B_Inutilizar = CriaBotao(this, ToolBar1, QStringLiteral("B_Inutilizar"), QStringLiteral("&Inutilizar"),
                             QStringLiteral("Inutiliza faixa de numeração"), 75, 26);
    B_Inutilizar->OnClick = ui::Method(this, &TF_Inutilizacao_eDoc::B_InutilizarClick);
    edtSerie = campo(this, QStringLiteral("edtSerie"), QStringLiteral("Série"), 8, 50);
    edtFaixaInicial = campo(this, QStringLiteral("edtFaixaInicial"), QStringLiteral("Faixa Inicial"), 66, 90);
    edtFaixaFinal = campo(this, QStringLiteral("edtFaixaFinal"), QStringLiteral("Faixa Final"), 164, 90);
    edtMotivo = campo(this, QStringLiteral("edtMotivo"), QStringLiteral("Motivo"), 262, 360);
    edtMotivo->SetMaxLength(60);
    CriaLabel(this, this, QStringLiteral("LblOperacao"), QStringLiteral("Operação"), 630, 44);
    cbOperacao = CriaComponente<ui::TComboBox>(this, this, QStringLiteral("cbOperacao"));
    cbOperacao->SetStyle(ui::csDropDownList);
    cbOperacao->SetBounds(630, 60, 120, 21);
    cbOperacao->Items()->SetText(QStringLiteral("0 - Entrada\n1 - Saída"));
    cbOperacao->SetItemIndex(1);

    Q_Inutilizacoes = CriaQuery(this, QStringLiteral("Q_Inutilizacoes"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.*, SUBSTR(N.MOTIVO, 1, 250) MOTIVO_FORMATADO
  FROM NORIX_MAT.INUTILIZACAO_NFE N
 WHERE N.NUMERO_PROTOCOLO IS NOT NULL
   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (:TIPO = 0 OR N.SERIE = (SELECT P.SERIE_NFSE FROM NORIX_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = N.CODIGO_EMPRESA))
 ORDER BY N.DATA_CRIACAO DESC, N.ID_INUTILIZACAO_NFE DESC)"));
    DS_Inutilizacoes = CriaFonte(this, QStringLiteral("DS_Inutilizacoes"), Q_Inutilizacoes);
    DBGridInutilizacoes = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGridInutilizacoes"));
    DBGridInutilizacoes->SetBounds(8, 96, 744, 296);
    DBGridInutilizacoes->SetDataSource(DS_Inutilizacoes);
    for (const auto& [nome, titulo, largura] :
         {std::tuple{"SERIE", "Série", 45}, {"NUMERO_INICIAL", "Faixa Inicial", 80}, {"NUMERO_FINAL", "Faixa Final", 80},
          {"MOTIVO_FORMATADO", "Motivo", 250}, {"DATA_CRIACAO", "Data", 125}, {"NUMERO_PROTOCOLO", "Protocolo", 110},
          {"USUARIO_CRIACAO", "Usuário", 90}, {"INDICADOR_OPERACAO", "Operação", 60}}) {
        ui::TColumn* c = DBGridInutilizacoes->Columns()->Add();
        c->SetFieldName(QLatin1String(nome));
        c->Title()->SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
}

void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica)
{
    tipo_ = pnota_servico_eletronica;
}

void TF_Inutilizacao_eDoc::FormShow(core::TObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    abreLista();
}

void TF_Inutilizacao_eDoc::abreLista()
{
    Q_Inutilizacoes->Close();
    Q_Inutilizacoes->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(U_NORIX::EmpresaAtual());
    Q_Inutilizacoes->ParamByName(QStringLiteral("TIPO"))->SetValue(int(tipo_));
    Q_Inutilizacoes->Open();
}

void TF_Inutilizacao_eDoc::B_InutilizarClick(core::TObject*)
{
    if (ui::MessageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        == ui::mrYes)
        inutiliza();
}

void TF_Inutilizacao_eDoc::validaException(const QString& retorno)
{
    const bool aceito = retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
                        && !retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                        && !retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (aceito)
        return;
    QString erro = retorno;
    for (int i = 0; i < 2; ++i) {
        const qsizetype v = erro.indexOf(u',');
        if (v >= 0)
            erro = erro.mid(v + 1);
    }
    throw core::Exception(erro);
}

std::pair<QString, QString> TF_Inutilizacao_eDoc::validaRetornoInutilizacao(const QString& retorno)
{
    QString t = retorno.trimmed();
    t.replace(u'|', u' ').replace(u';', u' ');
    const qsizetype b = t.indexOf(u' ');
    const QString protocolo = b < 0 ? t : t.left(b);
    QString resto = b < 0 ? QString() : t.mid(b + 1);
    const qsizetype v = resto.indexOf(u',');
    if (v >= 0)
        resto = resto.mid(v + 1);
    return {protocolo, resto};
}

bool TF_Inutilizacao_eDoc::validaFaixa(const QString& serie, const QString& inicial, const QString& final_,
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

void TF_Inutilizacao_eDoc::gravaInutilizacao(db::TQuery* insercao)
{
    db::TDatabase* banco = insercao->Database();
    const bool propria = !banco->InTransaction();
    if (propria)
        banco->StartTransaction();
    try {
        insercao->ExecSQL();
        if (propria)
            banco->Commit();
    } catch (...) {
        if (propria && banco->InTransaction())
            banco->Rollback();
        throw;
    }
}

void TF_Inutilizacao_eDoc::inutiliza()
{
    const auto erro = [](const QString& m) { ui::MessageDlg(m, ui::mtError, {ui::mbOK}); };
    const QString serie = edtSerie->GetText().trimmed();
    const QString inicial = edtFaixaInicial->GetText().trimmed();
    const QString final_ = edtFaixaFinal->GetText().trimmed();
    const QString motivo = edtMotivo->GetText().trimmed();
    if (!validaFaixa(serie, inicial, final_, motivo))
        return;
    const QVariant empresa = U_NORIX::EmpresaAtual();
    try {
        core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_ParametrosInutilizacao"), QStringLiteral(R"(/*PRG# 2101*/
SELECT TO_CHAR(SYSDATE, 'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,
       P.EDOC_DELIMITADOR, NORIX.SO_NUMERO(E.CGC) CNPJ
  FROM NORIX_NFE.PARAMETROS P, NORIX_FIS.EMPRESA E
 WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA)")));
        p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        p->Open();
        const auto v = [&](const char* n) { return p->IsEmpty() ? QVariant() : p->FieldByName(QLatin1String(n))->Value(); };
        Manager.configura({v("EDOC_HOST"), v("EDOC_PORTA"), v("EDOC_GRUPO"), v("EDOC_USUARIO"), v("EDOC_SENHA"),
                           v("EDOC_DELIMITADOR"), v("CNPJ")});
        const QString caminho = tipo_ == 1 ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza")
                                           : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza");
        const QString retorno = Manager.post(caminho, {{QStringLiteral("Grupo"), v("EDOC_GRUPO").toString()},
                                                       {QStringLiteral("CNPJ"), v("CNPJ").toString()},
                                                       {QStringLiteral("Ano"), QString::number(v("ANO").toInt())},
                                                       {QStringLiteral("Serie"), serie},
                                                       {QStringLiteral("NFIni"), inicial},
                                                       {QStringLiteral("NFFin"), final_},
                                                       {QStringLiteral("Justificativa"), motivo}});
        validaException(retorno);
        const auto [protocolo, mensagem] = validaRetornoInutilizacao(retorno);
        core::Owned<db::TQuery> ins(CriaQuery(nullptr, QStringLiteral("Q_inutilizacaoEdoc"), QStringLiteral(
            "INSERT into norix_mat.inutilizacao_nfe (id_inutilizacao_nfe, serie, numero_inicial, numero_final, "
            "data_criacao, usuario_Criacao, motivo, codigo_empresa, numero_protocolo, INDICADOR_OPERACAO) "
            "VALUES (norix_mat.sq_inutilizacao_nfe.NEXTVAL, :serie, :numero_inicial, :numero_final, SYSDATE, USER, "
            ":motivo, :codigo_empresa, :numero_protocolo, :INDICADOR_OPERACAO)")));
        ins->ParamByName(QStringLiteral("serie"))->SetValue(serie);
        ins->ParamByName(QStringLiteral("numero_inicial"))->SetValue(inicial.toLongLong());
        ins->ParamByName(QStringLiteral("numero_final"))->SetValue(final_.toLongLong());
        ins->ParamByName(QStringLiteral("motivo"))->SetValue(motivo);
        ins->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa);
        ins->ParamByName(QStringLiteral("numero_protocolo"))->SetValue(protocolo);
        ins->ParamByName(QStringLiteral("INDICADOR_OPERACAO"))->SetValue(cbOperacao->ItemIndex());
        gravaInutilizacao(ins.get());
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
