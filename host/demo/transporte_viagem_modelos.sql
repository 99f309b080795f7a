-- A model with parameters for norix-host --document-models: model 2, the term of commitment of a
-- company's loads between two dates, asked with the company (searched), the dates, a list of loads
-- and a note; model 3, the same companies as a report.
INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, TIPO, ID_GRUPO_DOCUMENTO_PASTA, MODELO)
  VALUES (2, 'Termo de compromisso', 'Termo Compromisso.fodt', 'W', 1,
'<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:h text:outline-level="1">Termo de Compromisso</text:h>
<text:p>&lt;&lt;EMPRESA&gt;&gt; compromete-se a entregar as cargas de &lt;&lt;INICIO&gt;&gt; a &lt;&lt;FIM&gt;&gt;.</text:p>
<text:p>Romaneios: &lt;&lt;ROMANEIOS&gt;&gt; informados.</text:p>
<text:p>Observação: &lt;&lt;OBSERVACAO&gt;&gt;</text:p>
</office:text></office:body></office:document>
');
INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, PESQUISA)
  VALUES (2, 2, 'TERMO', 'SELECT E.RAZAO_SOCIAL EMPRESA, TO_CHAR(:DATA_INICIO, ''DD/MM/YYYY'') INICIO,
       TO_CHAR(:DATA_FIM, ''DD/MM/YYYY'') FIM, :OBSERVACAO OBSERVACAO,
       (SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 4) ROMANEIOS
  FROM NORIX_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA', 0);
INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, PESQUISA)
  VALUES (3, 2, 'EMPRESAS', 'SELECT CODIGO_EMPRESA "Código", RAZAO_SOCIAL "Empresa" FROM NORIX_FIS.EMPRESA', 1);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  VALOR_DEFAULT, TAMANHO, ORDEM, PESQUISA_DESCRICAO, PARAMETRO_INTERNO, ID_MODELO_DOCUMENTO_QUERY)
  VALUES (1, 2, 'EMPRESA', 'Empresa', 'Numérico', '1', 60, 1, 1, 0, 3);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  TAMANHO, ORDEM) VALUES (2, 2, 'DATA_INICIO', 'Início', 'Data', 100, 2);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  TAMANHO, ORDEM) VALUES (3, 2, 'DATA_FIM', 'Fim', 'Data', 100, 3);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  TAMANHO, ORDEM) VALUES (4, 2, 'ROMANEIOS', 'Romaneios', 'Lista de Valores', 120, 4);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  VALOR_DEFAULT, TAMANHO, ORDEM) VALUES (5, 2, 'OBSERVACAO', 'Observação', 'Caracter', 'Sem observações', 250, 5);
INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, TIPO, ID_GRUPO_DOCUMENTO_PASTA, MODELO)
  VALUES (3, 'Empresas', NULL, 'R', 1, 'object TReport Empresas
  DataPipeline = ''RBpp_EMPRESAS''
  object TBand Detail
    Height = 10
    object TDBText Nome
      Left = 10
      Top = 2
      Width = 150
      DataField = ''RAZAO_SOCIAL''
    end
  end
end
');
INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, PESQUISA)
  VALUES (4, 3, 'EMPRESAS', 'SELECT RAZAO_SOCIAL FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA >= :DESDE ORDER BY 1', 0);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  VALOR_DEFAULT, TAMANHO, ORDEM) VALUES (6, 3, 'DESDE', 'Da empresa', 'Numérico', '1', 60, 1);

-- Model 4, the company's term of commitment ("Termo Compromisso" on the load tab of norix-host
-- --loads 9601): one term per load of the ticked invoices, the loads given as a list (key list 21).
INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, TIPO, ID_GRUPO_DOCUMENTO_PASTA, MODELO)
  VALUES (4, 'Termo de compromisso do romaneio', 'Termo Romaneio.fodt', 'W', 1,
'<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:h text:outline-level="1">Termo de Compromisso - Romaneio &lt;&lt;ROMANEIO&gt;&gt;</text:h>
<text:p>&lt;&lt;EMPRESA&gt;&gt; e o motorista &lt;&lt;MOTORISTA&gt;&gt;, do veículo &lt;&lt;PLACA&gt;&gt;, comprometem-se a entregar as &lt;&lt;NOTAS&gt;&gt; nota(s) fiscal(is) deste romaneio, com saída em &lt;&lt;SAIDA&gt;&gt;.</text:p>
<text:p>Assinatura do motorista: ______________________________</text:p>
</office:text></office:body></office:document>
');
INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, PESQUISA)
  VALUES (5, 4, 'ROMANEIOS', 'SELECT R.SEQUENCIAL_ROMANEIO ROMANEIO, E.RAZAO_SOCIAL EMPRESA, R.MOTORISTA, R.PLACA_VEICULO PLACA,
       TO_CHAR(R.DATA_SAIDA, ''DD/MM/YYYY'') SAIDA,
       (SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) NOTAS
  FROM NORIX_VEN.ROMANEIO R, NORIX_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
   AND TO_CHAR(R.SEQUENCIAL_ROMANEIO) IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 21)
 ORDER BY R.SEQUENCIAL_ROMANEIO', 0);
INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, TIPO,
  TAMANHO, ORDEM) VALUES (7, 4, 'SEQUENCIAL_ROMANEIO', 'Romaneios', 'Lista de Valores', 120, 21);
UPDATE NORIX_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 4 WHERE CODIGO_EMPRESA = 1;
