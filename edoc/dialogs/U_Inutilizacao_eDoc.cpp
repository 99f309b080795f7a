/*
 * Voids a range of NF-e or NFS-e numbers for the current company. tipo_, set before the dialog is
 * shown, decides both the manager path the request goes to and whether the list is narrowed to the
 * company's service series. The base dialog supplies the range, while the methods here post it,
 * split the answer into protocol and message, and prepare the insert with the operation chosen in
 * the combo box.
 */
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"

// With :TIPO = 0 the list holds every voiding of the company that has a protocol, whatever its
// series. With another type only those in the company's SERIE_NFSE remain.
TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(core::TComponent* owner)
    : TF_InutilizacaoFaixa(owner, QStringLiteral("F_Inutilizacao_eDoc"), QStringLiteral("Inutilização"), 400, 44,
                           QStringLiteral(R"(/*PRG# 2101*/
SELECT N.*, SUBSTR(N.MOTIVO, 1, 250) MOTIVO_FORMATADO
  FROM NORIX_MAT.INUTILIZACAO_NFE N
 WHERE N.NUMERO_PROTOCOLO IS NOT NULL
   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (:TIPO = 0 OR N.SERIE = (SELECT P.SERIE_NFSE FROM NORIX_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = N.CODIGO_EMPRESA))
 ORDER BY N.DATA_CRIACAO DESC, N.ID_INUTILIZACAO_NFE DESC)"),
                           {{"SERIE", "Série", 45}, {"NUMERO_INICIAL", "Faixa Inicial", 80},
                            {"NUMERO_FINAL", "Faixa Final", 80}, {"MOTIVO_FORMATADO", "Motivo", 250},
                            {"DATA_CRIACAO", "Data", 125}, {"NUMERO_PROTOCOLO", "Protocolo", 110},
                            {"USUARIO_CRIACAO", "Usuário", 90}, {"INDICADOR_OPERACAO", "Operação", 60}})
{
    CriaLabel(this, this, QStringLiteral("LblOperacao"), QStringLiteral("Operação"), 630, 44);
    cbOperacao = CriaComponente<ui::TComboBox>(this, this, QStringLiteral("cbOperacao"));
    cbOperacao->SetStyle(ui::csDropDownList);
    cbOperacao->SetBounds(630, 60, 120, 21);
    // The position of each item is its code: insercaoAceita stores ItemIndex as
    // INDICADOR_OPERACAO, so reordering or inserting items would change what is recorded. Item 1,
    // "Saída", is the default.
    cbOperacao->Items()->SetText(QStringLiteral("0 - Entrada\n1 - Saída"));
    cbOperacao->SetItemIndex(1);
}

// Only stores the type; an open list is not refreshed, since abreLista reads tipo_ when it runs.
void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica)
{
    tipo_ = pnota_servico_eletronica;
}

void TF_Inutilizacao_eDoc::FormShow(core::TObject* Sender)
{
    TF_InutilizacaoFaixa::FormShow(Sender);
    abreLista();
}

void TF_Inutilizacao_eDoc::abreLista()
{
    Q_Inutilizacoes->Close();
    Q_Inutilizacoes->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(U_NORIX::EmpresaAtual());
    Q_Inutilizacoes->ParamByName(QStringLiteral("TIPO"))->SetValue(int(tipo_));
    Q_Inutilizacoes->Open();
}

// The text up to the first separator is the protocol, and the message starts after the first comma
// of the rest. "123|102|10,Faixa aceita" gives {"123", "Faixa aceita"}. Without a comma the whole
// rest is kept, status included: "123|102|ok" gives {"123", "102 ok"}.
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

// Settings and CNPJ both come from the current company, so no issuer has to be chosen here.
QString TF_Inutilizacao_eDoc::enviaInutilizacao(const Faixa& faixa)
{
    core::Owned<db::TQuery> p(CriaQuery(nullptr, QStringLiteral("Q_ParametrosInutilizacao"), QStringLiteral(R"(/*PRG# 2101*/
SELECT TO_CHAR(SYSDATE, 'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,
       P.EDOC_DELIMITADOR, NORIX.SO_NUMERO(E.CGC) CNPJ
  FROM NORIX_NFE.PARAMETROS P, NORIX_FIS.EMPRESA E
 WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA)")));
    p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(U_NORIX::EmpresaAtual());
    p->Open();
    configuraManager(*p);
    // Avoids reading a field when the company has no settings row: each value is then an empty
    // text, and Ano becomes "0".
    const auto v = [&](const char* n) { return p->IsEmpty() ? QString() : p->FieldByName(QLatin1String(n))->AsString(); };
    // Only the exact value 1 selects the service path; any other type goes to the NF-e one.
    const QString caminho = tipo_ == 1 ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza")
                                       : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza");
    return Manager.post(caminho, {{QStringLiteral("Grupo"), v("EDOC_GRUPO")},
                                  {QStringLiteral("CNPJ"), v("CNPJ")},
                                  {QStringLiteral("Ano"), QString::number(v("ANO").toInt())},
                                  {QStringLiteral("Serie"), faixa.serie},
                                  {QStringLiteral("NFIni"), faixa.inicial},
                                  {QStringLiteral("NFFin"), faixa.final_},
                                  {QStringLiteral("Justificativa"), faixa.motivo}});
}

// The range, the motive and the protocol are already bound by insercao. The company and the
// operation are taken from the session and the combo box at this moment, so the operation must
// still be the one the user chose for this range.
core::Owned<db::TQuery> TF_Inutilizacao_eDoc::insercaoAceita(const Faixa& faixa, const QString& protocolo)
{
    auto ins = insercao(QStringLiteral(
        "INSERT into norix_mat.inutilizacao_nfe (id_inutilizacao_nfe, serie, numero_inicial, numero_final, "
        "data_criacao, usuario_Criacao, motivo, codigo_empresa, numero_protocolo, INDICADOR_OPERACAO) "
        "VALUES (norix_mat.sq_inutilizacao_nfe.NEXTVAL, :serie, :numero_inicial, :numero_final, SYSDATE, USER, "
        ":motivo, :codigo_empresa, :numero_protocolo, :INDICADOR_OPERACAO)"),
                        faixa, protocolo);
    ins->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(U_NORIX::EmpresaAtual());
    ins->ParamByName(QStringLiteral("INDICADOR_OPERACAO"))->SetValue(cbOperacao->ItemIndex());
    return ins;
}
