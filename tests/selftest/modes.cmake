# Runs the program's command-line modes as a user would, and checks their output, their exit status
# and what reaches standard error (nothing, but for the self-test's 3D pictures). Called by CTest
# with PROGRAM and WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{QT_QPA_PLATFORM} offscreen)

function(run_mode name expected_status expected_out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${expected_status}\n${out}\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${name}: standard error is not empty:\n${err}")
  endif()
  if(NOT out STREQUAL "${expected_out}")
    message(FATAL_ERROR "${name}: printed\n[${out}]\nexpected\n[${expected_out}]")
  endif()
endfunction()

run_mode("photo report" 0 "300 produits\n" --photo-report ${WORK}/report.csv)
file(READ ${WORK}/report.csv report)
string(REGEX MATCHALL "\n" lines "${report}")
list(LENGTH lines count)
if(NOT count EQUAL 300)
  message(FATAL_ERROR "photo report: ${count} line feeds, expected 300")
endif()

run_mode("contact sheets" 0 "300 produits en 13 planches\n" --photo-sheets ${WORK}/planches)
file(GLOB sheets ${WORK}/planches/planche-*.png)
list(LENGTH sheets count)
if(NOT count EQUAL 13)
  message(FATAL_ERROR "contact sheets: ${count} files, expected 13")
endif()

# An option without its value is passed over; the first option of the order wins over a later one.
run_mode("value from a later option" 0 "300 produits\n" --selftest --photo-report ${WORK}/r2.csv)

# The photo bank's three modes, on a bank of their own: a folder of pictures made here, imported,
# written as the shipped set, then cleaned up (dry run, a real run whose backup cannot be written,
# and a real run). "Luminex GigaCore 16t" gets a white-backed front (to clean) and a full rear.
set(ENV{XDG_DATA_HOME} ${WORK}/photodata)
set(bank ${WORK}/photodata/ZelvarRack/Photos)
set(front ${bank}/Luminex-GigaCore-16t.front.png)
file(MAKE_DIRECTORY ${WORK}/pictures)
find_program(PYTHON python3 REQUIRED)
file(WRITE ${WORK}/pictures.py [=[
import struct, sys, zlib
def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
folder = sys.argv[1]
inside = lambda x, y: 50 <= x < 150 and 25 <= y < 75
png(folder + "/GigaCore 16t.png", 200, 100, lambda x, y: (20, 40, 60) if inside(x, y) else (255, 255, 255))
png(folder + "/Luminex GigaCore 16t arriere.png", 200, 100, lambda x, y: (x, y, 90))
png(folder + '/photo "inconnue".png', 20, 10, lambda x, y: (0, 0, 0))
with open(folder + "/lisez-moi.txt", "w") as f:
    f.write("pas une image\n")
]=])
execute_process(COMMAND ${PYTHON} ${WORK}/pictures.py ${WORK}/pictures RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "could not draw the test pictures")
endif()

run_mode("photo import" 0 "2 photos importées, non reconnues : [\"photo \\\"inconnue\\\".png\"]\n"
         --import-photos ${WORK}/pictures)
foreach(side front rear)
  if(NOT EXISTS ${bank}/Luminex-GigaCore-16t.${side}.png)
    message(FATAL_ERROR "photo import: no ${side} photo in the bank")
  endif()
endforeach()
run_mode("photo import of a missing folder" 0 "0 photos importées, non reconnues : []\n"
         --import-photos ${WORK}/nowhere)

# The shipped set: one HEIC file per photo, the total in whole kilobytes.
execute_process(COMMAND ${PROGRAM} --export-bundle-photos ${WORK}/bundle 120 0.5 WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^2 photos, [0-9]+ Ko\n$")
  message(FATAL_ERROR "shipped export: status ${status}\n[${out}]\n${err}")
endif()
file(GLOB shipped RELATIVE ${WORK}/bundle ${WORK}/bundle/*)
list(SORT shipped)
if(NOT shipped STREQUAL "Luminex-GigaCore-16t.front.heic;Luminex-GigaCore-16t.rear.heic")
  message(FATAL_ERROR "shipped export wrote [${shipped}]")
endif()
set(total 0)
foreach(f ${shipped})
  file(SIZE ${WORK}/bundle/${f} size)
  if(size EQUAL 0)
    message(FATAL_ERROR "shipped export: ${f} is empty")
  endif()
  math(EXPR total "${total} + ${size}")
endforeach()
math(EXPR kilobytes "${total} / 1024")
if(NOT out STREQUAL "2 photos, ${kilobytes} Ko\n")
  message(FATAL_ERROR "shipped export printed [${out}] for ${total} bytes")
endif()

# The clean-up: a dry run changes nothing and makes no backup.
file(SHA256 ${front} original)
set(cleaned "(fonds blancs 1, marges 1)\n  Luminex-GigaCore-16t.front.png\n")
run_mode("clean-up dry run" 0 "à nettoyer : 1 ${cleaned}" --tidy-photos)
file(SHA256 ${front} now)
set(backup ${WORK}/photodata/ZelvarRack/Photos-avant-nettoyage.zip)
if(NOT now STREQUAL original OR EXISTS ${backup})
  message(FATAL_ERROR "clean-up dry run changed the bank")
endif()
# A backup that cannot be written (a folder stands in its place): nothing changes, and it says so.
file(MAKE_DIRECTORY ${backup})
run_mode("clean-up without its backup" 1
         "nettoyées : 0 (fonds blancs 0, marges 0)\nSauvegarde impossible dans « ${backup} » : aucune photo n'a été modifiée.\n"
         --tidy-photos --apply)
file(SHA256 ${front} now)
if(NOT now STREQUAL original)
  message(FATAL_ERROR "clean-up changed a photo although its backup failed")
endif()
file(REMOVE_RECURSE ${backup})
# "--apply" before the option counts too.
run_mode("clean-up" 0 "nettoyées : 1 ${cleaned}" --apply --tidy-photos)
file(SHA256 ${front} now)
if(now STREQUAL original OR NOT EXISTS ${backup})
  message(FATAL_ERROR "clean-up: the photo is unchanged or the backup is missing")
endif()
run_mode("clean-up once done" 0 "à nettoyer : 0 (fonds blancs 0, marges 0)\n" --tidy-photos)
set(ENV{XDG_DATA_HOME} ${WORK}/data)

# The datasheet analysis: two PDFs written here (a datasheet of text and a blank page), words that are
# not PDFs (a text file, a name in capitals) between them and a missing PDF at the end; one block per
# PDF, in command-line order.
file(MAKE_DIRECTORY ${WORK}/fiches)
file(WRITE ${WORK}/fiches/notes.txt "pas une fiche\n")
file(WRITE ${WORK}/fiches.py [=[
import sys
def pdf(path, lines):
    content = "BT /F1 10 Tf 40 800 Td 13 TL\n" + "".join("(%s) '\n" % l.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") for l in lines) + "ET\n"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length %d >>\nstream\n%sendstream" % (len(content), content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objects):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, o)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    open(path, "wb").write(out)
folder = sys.argv[1]
pdf(folder + "/Blackmagic X1 Pro.pdf", [
    "Blackmagic X1 Pro - Datasheet",
    "A broadcast converter for live events with every connector you need.",
    "Dimensions (W x H x D): 483 x 88 x 350 mm",
    "Net weight 2.5 kg",
    "Power consumption: 45 W",
    "Inputs", "4 x 12G-SDI", "Outputs", "2 x HDMI 2.0",
] + ["The unit is built for touring and fits any standard rack with its ears fitted."] * 4)
pdf(folder + "/page blanche.pdf", [])
]=])
execute_process(COMMAND ${PYTHON} ${WORK}/fiches.py ${WORK}/fiches RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "could not write the test datasheets")
endif()
file(COPY_FILE "${WORK}/fiches/page blanche.pdf" ${WORK}/fiches/MAJUSCULES.PDF)
set(no_model "   ! L'IA locale n'est pas disponible sur ce système.\n")
set(nothing "    |  | ? | ? U | ? mm | ? kg | ? W | images 0\n   \n")
run_mode("datasheet analysis" 0
         "== Blackmagic X1 Pro.pdf\n   Blackmagic | X1 Pro | ? | 2 U | 350.0 mm | 2.5 kg | 45.0 W | images 0\n   4×sdi:input 2×hdmi:output 1×power:input\n${no_model}== page blanche.pdf\n    | page blanche | ? | ? U | ? mm | ? kg | ? W | images 0\n   \n${no_model}== absente.pdf\n${nothing}   ! Ce fichier est introuvable.\n"
         --analyse-fiche "fiches/Blackmagic X1 Pro.pdf" fiches/notes.txt fiches/MAJUSCULES.PDF "fiches/page blanche.pdf"
         fiches/absente.pdf)
# Files that are no PDF: each says what it is, the files after a pipe are still read, and the status
# stays 0.
file(MAKE_DIRECTORY ${WORK}/fiches/dossier.pdf)
execute_process(COMMAND mkfifo ${WORK}/fiches/tube.pdf RESULT_VARIABLE made)
file(CREATE_LINK /dev/zero ${WORK}/fiches/zero.pdf SYMBOLIC)
file(COPY_FILE ${WORK}/fiches/notes.txt ${WORK}/fiches/notes.pdf)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "could not make the pipe")
endif()
set(not_a_file "Ce n'est pas un fichier ordinaire (tube, périphérique…) : il n'a pas été lu.")
run_mode("datasheet analysis of files that are no PDF" 0
         "== tube.pdf\n${nothing}   ! ${not_a_file}\n== zero.pdf\n${nothing}   ! ${not_a_file}\n== dossier.pdf\n${nothing}   ! C'est un dossier, pas un fichier PDF.\n== notes.pdf\n${nothing}   ! Ce fichier n'est pas un PDF.\n== page blanche.pdf\n    | page blanche | ? | ? U | ? mm | ? kg | ? W | images 0\n   \n${no_model}"
         --analyse-fiche fiches/tube.pdf fiches/zero.pdf fiches/dossier.pdf fiches/notes.pdf "fiches/page blanche.pdf")
run_mode("datasheet analysis without a PDF" 0 "" --analyse-fiche fiches/notes.txt fiches/MAJUSCULES.PDF)

# The self-test: every line a verdict, none of them "KO", status 0. Offscreen there is no OpenGL:
# standard error names each 3D picture not made, and says nothing else.
set(no_3d "")
foreach(picture demi-largeur-3d vue-3d-hauteurs vue-3d-explosee vue-3d vue-3d-couvercles)
  string(APPEND no_3d "Image « ${picture}.png » non faite : pas de contexte OpenGL.\n")
endforeach()
execute_process(COMMAND ${PROGRAM} --selftest ${WORK}/selftest WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT status EQUAL 0 OR NOT err STREQUAL "${no_3d}" OR out MATCHES "(^|\n)KO " OR NOT out MATCHES "^ok  ")
  message(FATAL_ERROR "self-test: status ${status}\n${out}\nstandard error:\n${err}")
endif()
# The rack picture and the 3D model series 2 writes.
file(SIZE ${WORK}/selftest/rack-3d.usdz usdz_size)
file(SIZE ${WORK}/selftest/image-rack.png png_size)
if(usdz_size LESS_EQUAL 10000 OR png_size EQUAL 0)
  message(FATAL_ERROR "self-test: rack-3d.usdz is ${usdz_size} bytes, image-rack.png ${png_size}")
endif()
