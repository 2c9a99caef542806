#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster on loopback for tests and benchmarks.
#
#   tools/pgcluster.sh start DIR   creates DIR (if need be) and a cluster, starts it
#                                   on a free port of 127.0.0.1 with trust
#                                   authentication and prints the port; the port is
#                                   also in DIR/port, the cluster's folder in
#                                   DIR/cluster (its log is log there).
#   tools/pgcluster.sh stop DIR    stops it and removes DIR and the cluster; does
#                                   nothing when no cluster runs there.
#
# The server refuses to run as root, so as root it runs as the postgres user; its
# folder lies under /tmp, since DIR may sit below folders that user cannot enter.
# Connect with: psql -h 127.0.0.1 -p "$(cat DIR/port)" -U postgres
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
command=${1:-}
dir=${2:-}
if [[ -z $command || -z $dir ]]; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi

as_server_user() {
    if ((EUID == 0)); then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
    /usr/bin/python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

case $command in
start)
    if [[ ! -x $bin/initdb ]]; then
        echo "$0: PostgreSQL 15 is not installed (postgresql-15; tools/deps.sh installs it)" >&2
        exit 1
    fi
    mkdir -p "$dir"
    cluster=$(mktemp -d /tmp/vtpgcluster.XXXXXX)
    echo "$cluster" >"$dir/cluster"
    if ((EUID == 0)); then chown postgres: "$cluster"; fi
    as_server_user "$bin/initdb" -D "$cluster/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    # A port taken between our probe and the server's bind is rare; try a few.
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        if as_server_user "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/log" -w -t 60 start \
            -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off" >/dev/null; then
            echo "$port" >"$dir/port"
            echo "$port"
            exit 0
        fi
    done
    cat "$cluster/log" >&2
    exit 1
    ;;
stop)
    cluster=$(cat "$dir/cluster" 2>/dev/null || true)
    if [[ $cluster == /tmp/vtpgcluster.* && -f $cluster/data/postmaster.pid ]]; then
        as_server_user "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null || true
    fi
    [[ $cluster == /tmp/vtpgcluster.* ]] && rm -rf "$cluster"
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
