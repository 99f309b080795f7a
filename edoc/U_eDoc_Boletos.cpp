// After-send hand-offs of boletos and expedition files.
#include "edoc/U_eDoc.h"
#include "edoc/expedicao/ArquivoExpedicao.h"
#include "framework/Componentes.h"

void TF_eDoc::etapaBoletosAposEnvio(db::TQuery*, bool reenvio)
{
    exibirLog(reenvio ? QStringLiteral("Boletos: reenvio do e-mail não disponível nesta versão.")
                      : QStringLiteral("Boletos: geração após o envio não disponível nesta versão."),
              ui::clBlack);
}

void TF_eDoc::enviarArquivosExpedicao(db::TQuery* notas)
{
    core::Owned<db::TQuery> preferencia(CriaQuery(nullptr, QStringLiteral("Q_PreferenciaExpedicao"), QStringLiteral(R"(SELECT NVL(C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, 0) ENVIAR_ARQUIVO_EXPEDICAO_EMAIL,
       C.ID_LAYOUT_ARQUIVO_EXP_REC, N.ID_ENTIDADE_DEST, N.NOME_DESTINATARIO, N.NUMERO_DOCUMENTO, N.CODIGO_EMPRESA,
       (SELECT CASE WHEN L.ATIVO = 0 THEN 'A' WHEN NVL(L.EXPEDICAO, 0) = 0 THEN 'B' END
          FROM NORIX_VEN.LAYOUT_ARQUIVO_EXP_REC L
         WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = C.ID_LAYOUT_ARQUIVO_EXP_REC) SITUACAO_LAYOUT
  FROM NORIX_NFE.NOTA_FISCAL N
 INNER JOIN NORIX_VEN.ENTIDADE E ON (E.ID_ENTIDADE = N.ID_ENTIDADE_DEST)
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.ID_ENTIDADE = E.ID_ENTIDADE)
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)")));
    bool primeira = true;
    for (notas->First(); !notas->Eof(); notas->Next()) {
        FcontrolaExibicaoMSGExpedicao = 0;
        if (!notas->FieldByName(QStringLiteral("SITUACAO"))->AsString().startsWith(u'A'))
            continue;   // only authorised invoices have shipped
        const double idNota = notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        preferencia->Close();
        preferencia->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(idNota);
        preferencia->Open();
        if (preferencia->IsEmpty())
            continue;
        const QString layout = preferencia->FieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->AsString();
        const QString entidade = preferencia->FieldByName(QStringLiteral("ID_ENTIDADE_DEST"))->AsString();
        const QString situacao = preferencia->FieldByName(QStringLiteral("SITUACAO_LAYOUT"))->AsString();
        if (situacao == u"A" || situacao == u"B") {
            exibirLog(QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + layout
                          + QStringLiteral(" parametrizado nas Preferências do Cliente ") + entidade
                          + (situacao == u"A" ? QStringLiteral(" não está Ativo.") : QStringLiteral(" não é do tipo Expedição.")),
                      ui::clRed);
            continue;
        }
        if (preferencia->FieldByName(QStringLiteral("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL"))->AsInteger() != 1)
            continue;
        if (primeira) {
            exibirLog(QStringLiteral("Configurando Layout Da Expedição para envio de email..."), ui::clBlack);
            exibirLog(QStringLiteral("Carregando parâmetros..."), ui::clBlack);
            primeira = false;
        }
        const double idLayout = preferencia->FieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->AsFloat();
        const auto campos = edoc::expedicao::abreCamposLayout(idLayout);
        if (campos->IsEmpty())
            continue;
        gerarArquivoExpedicao(campos.get(), preferencia->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString(),
                              preferencia->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat(),
                              preferencia->FieldByName(QStringLiteral("NOME_DESTINATARIO"))->AsString(), idLayout, idNota,
                              preferencia->FieldByName(QStringLiteral("ID_ENTIDADE_DEST"))->AsFloat());
    }
    if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
        exibirLog(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), ui::clBlack);
}
