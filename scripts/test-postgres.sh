#!/usr/bin/env bash
# start_test_postgres / stop_test_postgres: filled in with the database tests.
start_test_postgres() { :; }
stop_test_postgres() { :; }
