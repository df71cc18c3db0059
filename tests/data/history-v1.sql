-- An error-terms history at schema version 1, as that version wrote it: the tables, one
-- instrument and one one-port reading of three points. {id}, {blob} and {real} stand for the
-- dialect's types, {clustered} for SQLite's WITHOUT ROWID and {hex:...} for a blob literal,
-- so that the same fixture makes an SQLite file and a PostgreSQL database. One statement per
-- line.
CREATE TABLE schema_version (version INTEGER NOT NULL);
INSERT INTO schema_version (version) VALUES (1);
CREATE TABLE instruments (id {id}, maker TEXT NOT NULL, model TEXT NOT NULL, serial TEXT NOT NULL, first_seen_ms BIGINT NOT NULL, last_seen_ms BIGINT NOT NULL, UNIQUE (maker, model, serial));
CREATE TABLE readings (id {id}, instrument_id BIGINT NOT NULL REFERENCES instruments (id), completed_at_ms BIGINT NOT NULL, last_seen_ms BIGINT NOT NULL, host TEXT NOT NULL, port INTEGER NOT NULL, program_version TEXT NOT NULL, front_end TEXT NOT NULL, software TEXT NOT NULL, information TEXT NOT NULL, calibration_reply TEXT NOT NULL, calibration_state TEXT NOT NULL, left_out TEXT NOT NULL, points INTEGER NOT NULL, content_hash TEXT NOT NULL);
CREATE INDEX readings_by_instrument ON readings (instrument_id, completed_at_ms);
CREATE INDEX readings_by_time ON readings (completed_at_ms);
CREATE INDEX readings_by_content ON readings (instrument_id, content_hash);
CREATE TABLE sweeps (reading_id BIGINT NOT NULL PRIMARY KEY REFERENCES readings (id) ON DELETE CASCADE, frequencies {blob} NOT NULL);
CREATE TABLE terms (reading_id BIGINT NOT NULL REFERENCES readings (id) ON DELETE CASCADE, catalogue_index INTEGER NOT NULL, name TEXT NOT NULL, term_values {blob} NOT NULL, PRIMARY KEY (reading_id, catalogue_index));
CREATE TABLE term_summaries (reading_id BIGINT NOT NULL REFERENCES readings (id) ON DELETE CASCADE, catalogue_index INTEGER NOT NULL, name TEXT NOT NULL, min_db {real}, max_db {real}, mean_db {real}, bands {blob} NOT NULL, change_db {real}, change_at_hz {real}, PRIMARY KEY (catalogue_index, reading_id)){clustered};
INSERT INTO instruments (maker, model, serial, first_seen_ms, last_seen_ms) VALUES ('Quorvin', 'Z427', '21045123', 1767225600000, 1767225600000);
INSERT INTO readings (instrument_id, completed_at_ms, last_seen_ms, host, port, program_version, front_end, software, information, calibration_reply, calibration_state, left_out, points, content_hash) VALUES (1, 1767225600000, 1767225600000, 'vna.lab', 5025, '21.1.1', 'record', '21.1.1', '[{"name":"Points","value":"3"}]', 'CAL ON,F1,SOL', 'F1', '[]', 3, 'fixture');
INSERT INTO sweeps (reading_id, frequencies) VALUES (1, {hex:0000000065cdcd410000000065cddd41000000c00b5ae641});
INSERT INTO terms (reading_id, catalogue_index, name, term_values) VALUES (1, 0, 'Directivity Port 1', {hex:7b14ae47e17a843ffca9f1d24d62603fba490c022b87863ffca9f1d24d6250bffa7e6abc7493883f0000000000000000});
INSERT INTO term_summaries (reading_id, catalogue_index, name, min_db, max_db, mean_db, bands) VALUES (1, 0, 'Directivity Port 1', -39.8296666070122, -38.416375079047505, -39.1274811264374, {hex:});
INSERT INTO terms (reading_id, catalogue_index, name, term_values) VALUES (1, 2, 'Source Match Port 1', {hex:9a9999999999b93f9a9999999999a93f00000000000000000ad7a3703d0ab73f7b14ae47e17ab43f7b14ae47e17a94bf});
INSERT INTO term_summaries (reading_id, catalogue_index, name, min_db, max_db, mean_db, bands) VALUES (1, 2, 'Source Match Port 1', -21.674910872937634, -19.030899869919434, -20.540320184690188, {hex:});
INSERT INTO terms (reading_id, catalogue_index, name, term_values) VALUES (1, 6, 'Reflection Tracking Port 1', {hex:5c8fc2f5285cef3f9a9999999999b93f0ad7a3703d0aef3f9a9999999999c93f666666666666ee3f333333333333d33f});
INSERT INTO term_summaries (reading_id, catalogue_index, name, min_db, max_db, mean_db, bands) VALUES (1, 6, 'Reflection Tracking Port 1', -0.1304921214148344, -0.032694845648473816, -0.08231320724108505, {hex:});
