#!/usr/bin/env bash
# Makes the certificates of the local test server with openssl, once per machine:
#   FOLDER/ca.pem                 the test certificate authority, trusted only inside the
#                                 tests' Wine prefix (tools/lib/setup.sh imports it there)
#   FOLDER/server.pem, .key       the server's certificate for 127.0.0.1 and localhost,
#                                 issued by that authority
#   FOLDER/untrusted-server.pem, .key   the same names, issued by a second authority that
#                                 nothing trusts
# The keys are test keys made on this machine; they never leave the cache folder.
# Concurrent runs share the folder: the first makes it under a lock, the others reuse it.
#   make_test_certificates.sh FOLDER
set -euo pipefail
folder=$1
mkdir -p "$folder"
exec 9>"$folder.lock"
flock 9
[ -f "$folder/.complete" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=3650

make_authority() {  # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" -subj "/CN=$2" \
    -keyout "$work/$1.key" -out "$work/$1.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    2>/dev/null
}

make_server() {  # name authority
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1" \
    -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null
  cat >"$work/$1.ext" <<END
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:127.0.0.1
END
  openssl x509 -req -sha256 -days "$days" -in "$work/$1.csr" -CA "$work/$2.pem" -CAkey "$work/$2.key" \
    -CAcreateserial -extfile "$work/$1.ext" -out "$work/$1.pem" 2>/dev/null
}

make_authority ca "Quavera Test Authority"
make_authority untrusted-ca "Quavera Untrusted Test Authority"
make_server server ca
make_server untrusted-server untrusted-ca
openssl x509 -in "$work/ca.pem" -outform der -out "$work/ca.der"
cp "$work/ca.pem" "$work/ca.der" "$work/server.pem" "$work/server.key" \
   "$work/untrusted-server.pem" "$work/untrusted-server.key" "$folder/"
chmod 600 "$folder"/*.key
touch "$folder/.complete"
